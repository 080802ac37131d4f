// Registering the project's Wyx programs with the Wyx breakpoint store whenever the debug
// information changes: each program's signature (the "$SIGNATURE" symbol of its module) tells
// which program a core runs, and each breakpoint is resolved again in the new build; those
// whose source lines lost their code are removed with a warning.
#pragma once
#include <cstdint>

namespace qor {

class DebugBarIf;
class DebugInfo;
class DebugSessionHostIf;
class ProgramSymbolDirectory;
class PromptIf;

namespace wyx {
class WyxBreakpointStore;
} // namespace wyx

struct ModuleSignature {
    int bank = -1;
    uint32_t signature = 0;
};

// A "$SIGNATURE" value: below 0x1000000 a 16-bit signature with the bank above it, otherwise a
// 24-bit signature with the bank in the top byte.
ModuleSignature ModuleSignatureOf(uint32_t value);

// `bar` resolves the breakpoints' source lines; without it every breakpoint is kept as it is.
void CheckModuleSignatures(const ProgramSymbolDirectory& directory, wyx::WyxBreakpointStore& store, PromptIf& prompt,
                           DebugSessionHostIf& host, DebugBarIf* bar);
// The same for the Wyx programs of a project's linked image, which its debug information names
// with their load addresses, the ends of their images and their "$SIGNATURE" values (the
// project's build keeps the symbol directory of each source apart).
void CheckDebugInfoSignatures(const DebugInfo& info, wyx::WyxBreakpointStore& store, PromptIf& prompt,
                              DebugSessionHostIf& host, DebugBarIf* bar);

} // namespace qor

/*
 * Registers the build's Wyx programs in the breakpoint store with their image range and signature,
 * then checks the stored breakpoints against the current source locations. Two entry points feed
 * the same path, one from the program's symbol directory and one from the debug information. Each
 * first registers the programs it finds and then revalidates every program in the store, including
 * those registered earlier. The host's record of seen warnings keeps repeated runs from telling
 * the user the same thing again.
 */
#include "debug/session/ModuleSignatures.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/SourceLocationList.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "debug/info/DebugInfo.h"
#include "debug/session/DebugSessionHostIf.h"
#include "debug/views/DebugBarIf.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "platform/Prompt.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace qor {
namespace {

constexpr uint32_t LongSignatureFrom = 0x1000000;

// A Wyx program of the build: where its image lies in the Kyv program, and the value of its
// "$SIGNATURE" symbol when it has one.
struct BuiltWyxProgram {
    std::string name;
    std::string file;
    uint32_t start = 0;
    int32_t length = 0;
    // Optional, so that a signature of value 0 stays distinct from a missing symbol.
    std::optional<uint32_t> signature;
};

// The first match wins, and case is ignored, so "$signature" is found as well.
std::optional<uint32_t> SignatureOf(const ProgramModule& module) {
    for (const ProgramSymbol& symbol : module.Symbols()) {
        if (StrEqualNoCase(symbol.name, "$SIGNATURE"))
            return static_cast<uint32_t>(symbol.value);
    }
    return std::nullopt;
}

std::optional<uint32_t> SignatureOf(const dbginfo::Function& program) {
    for (const dbginfo::Symbol& symbol : program.locals) {
        if (symbol.name != nullptr && StrEqualNoCase(symbol.name, "$SIGNATURE"))
            return static_cast<uint32_t>(symbol.value);
    }
    return std::nullopt;
}

bool FileExists(const std::string& path) {
    // With the error code, a path that cannot be queried counts as missing instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(PathToFileSystem(path), ignored);
}

void Warn(PromptIf& prompt, const std::string& text) {
    prompt.MessageBox(text, "", PromptButtons::Ok, PromptIcon::Warning);
}

void Register(const BuiltWyxProgram& program, wyx::WyxBreakpointStore& store, PromptIf& prompt,
              DebugSessionHostIf& host) {
    if (!FileExists(program.file)) {
        if (!host.WarningSeen(program.file)) {
            host.MarkWarningSeen(program.file);
            Warn(prompt, "Warning: " + program.file + " not found\nDebugging of this module disabled");
        }
        // The store is left untouched here, so an entry made for this program by an earlier run
        // stays as it was.
        return;
    }
    // Without a signature symbol the program is still registered, with the default-constructed
    // values.
    ModuleSignature signature;
    if (program.signature) {
        signature = ModuleSignatureOf(*program.signature);
    } else if (const std::string key = ":NoSignature:" + program.name; !host.WarningSeen(key)) {
        // Programs are registered again whenever the debug information changes (each start of a
        // session and each build); the user is told once.
        host.MarkWarningSeen(key);
        Warn(prompt, "Warning: " + program.name + " has no $signature\nDebugging of this program may not be possible");
    }
    store.SetProgram(program.name, program.file, program.start, program.length, signature.bank, signature.signature);
}

// Moves each breakpoint to where its source line now lies and deletes those that no longer
// resolve. Without a debug bar nothing can be resolved, so it returns before clearing the marks;
// otherwise every breakpoint would be deleted.
void Revalidate(wyx::WyxProgram& program, PromptIf& prompt, DebugBarIf* bar) {
    if (bar == nullptr)
        return;
    program.ClearKeepMarks();
    for (wyx::WyxBreakpoint& breakpoint : program.Breakpoints()) {
        BreakpointLocation location;
        // A breakpoint without files of its own belongs to the program's main source file.
        const std::string& file = breakpoint.files.Empty() ? program.sourceFile : breakpoint.files.First();
        if (!bar->ResolveSourceLocation(file, breakpoint.sourceLine, location))
            continue;
        breakpoint.address = location.address;
        // A negative line means the location gave none; the breakpoint then keeps its line and
        // takes only the new address.
        if (location.line >= 0)
            breakpoint.sourceLine = location.line;
        breakpoint.keep = true;
    }
    const int removed = program.DeleteUnkeptBreakpoints();
    if (removed > 0)
        Warn(prompt, "Warning: Removed " + std::to_string(removed) + " Breakpoint in " + program.sourceFile);
}

} // namespace

// Splits a signature symbol's value into bank and signature. Below 0x1000000 the low 16 bits are
// the signature: 0x12ABCD gives bank 0x12 and 0xABCD. From there on it is the low 24 bits:
// 0x05123456 gives bank 5 and 0x123456.
ModuleSignature ModuleSignatureOf(uint32_t value) {
    if (value < LongSignatureFrom)
        return {static_cast<int>(value / 0x10000), value & 0xFFFF};
    return {static_cast<int>(value / LongSignatureFrom), value & 0xFFFFFF};
}

void CheckModuleSignatures(const ProgramSymbolDirectory& directory, wyx::WyxBreakpointStore& store, PromptIf& prompt,
                           DebugSessionHostIf& host, DebugBarIf* bar) {
    for (int32_t i = 0; i < directory.GetModuleCount(); ++i) {
        const ProgramModule* module = directory.ModuleAt(i).Module();
        if (module == nullptr || !module->wyx)
            continue;
        Register({module->WyxProgramName(), module->SourceName(), static_cast<uint32_t>(module->WyxImageAddress()),
                  module->WyxImageSize(), SignatureOf(*module)},
                 store, prompt, host);
    }
    for (const auto& program : store.Programs())
        Revalidate(*program, prompt, bar);
}

void CheckDebugInfoSignatures(const DebugInfo& info, wyx::WyxBreakpointStore& store, PromptIf& prompt,
                              DebugSessionHostIf& host, DebugBarIf* bar) {
    for (const auto& program : info.WyxPrograms()) {
        const dbginfo::Scope* scope = program->fileScope;
        if (program->name == nullptr || scope == nullptr || scope->file == nullptr)
            continue;
        // The image runs from the load address to the program's end, in Kyv words.
        const int32_t length = program->end > program->base ? static_cast<int32_t>(program->end - program->base) : 0;
        // A program whose end does not lie past its base is registered with length 0; base 0x100
        // and end 0x180 give 0x80 words.
        Register({program->name, scope->file->name, program->base, length, SignatureOf(*program)}, store, prompt, host);
    }
    for (const auto& program : store.Programs())
        Revalidate(*program, prompt, bar);
}

} // namespace qor

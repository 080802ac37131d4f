#include "debug/session/ModuleSignatures.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/SourceLocationList.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "debug/session/DebugSessionHostIf.h"
#include "debug/views/DebugBarIf.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "platform/Prompt.h"

#include <filesystem>
#include <system_error>

namespace qor {
namespace {

constexpr uint32_t LongSignatureFrom = 0x1000000;

const ProgramSymbol* FindSignature(const ProgramModule& module) {
    for (const ProgramSymbol& symbol : module.Symbols()) {
        if (StrEqualNoCase(symbol.name, "$SIGNATURE"))
            return &symbol;
    }
    return nullptr;
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(PathToFileSystem(path), ignored);
}

void Warn(PromptIf& prompt, const std::string& text) {
    prompt.MessageBox(text, "", PromptButtons::Ok, PromptIcon::Warning);
}

void Revalidate(wyx::WyxProgram& program, PromptIf& prompt, DebugBarIf* bar) {
    if (bar == nullptr)
        return;
    program.ClearKeepMarks();
    for (wyx::WyxBreakpoint& breakpoint : program.Breakpoints()) {
        BreakpointLocation location;
        const std::string& file = breakpoint.files.Empty() ? program.sourceFile : breakpoint.files.First();
        if (!bar->ResolveSourceLocation(file, breakpoint.sourceLine, location))
            continue;
        breakpoint.address = location.address;
        if (location.line >= 0)
            breakpoint.sourceLine = location.line;
        breakpoint.keep = true;
    }
    const int removed = program.DeleteUnkeptBreakpoints();
    if (removed > 0)
        Warn(prompt, "Warning: Removed " + std::to_string(removed) + " Breakpoint in " + program.sourceFile);
}

} // namespace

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
        const std::string& file = module->SourceName();
        if (!FileExists(file)) {
            if (!host.WarningSeen(file)) {
                host.MarkWarningSeen(file);
                Warn(prompt, "Warning: " + file + " not found\nDebugging of this module disabled");
            }
            continue;
        }
        ModuleSignature signature;
        if (const ProgramSymbol* symbol = FindSignature(*module)) {
            signature = ModuleSignatureOf(static_cast<uint32_t>(symbol->value));
        } else {
            Warn(prompt, "Warning: " + module->WyxProgramName() +
                             " has no $signature\nDebugging of this program may not be possible");
        }
        store.SetProgram(module->WyxProgramName(), file, static_cast<uint32_t>(module->WyxImageAddress()),
                         module->WyxImageSize(), signature.bank, signature.signature);
    }
    for (const auto& program : store.Programs())
        Revalidate(*program, prompt, bar);
}

} // namespace qor

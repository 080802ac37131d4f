// Filling a browse-information record from the IDE and restoring the IDE from one.
#include "project/BrowseInfoSession.h"

#include "common/BoundedFileRead.h"
#include "common/ChipClasses.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

// A browse file holds a program's line maps; far below this even for the largest programs.
constexpr size_t MaxBrowseFileSize = size_t{512} << 20;

// The chip a profile text that cannot be read falls back to.
constexpr const char* FallbackChip = "QORB720";

// Both paths are brought to the file system's form first, so that the comparison is not upset by
// the way they are written.
bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
    return StrEqualNoCase(PathToFileSystem(a), PathToFileSystem(b));
}

// Empties what a load fills again, so that nothing of the previous program mixes with the new one.
// The profile and the XDATA symbol are not touched here; ApplyBrowseInfo sets them.
void ClearDebuggerState(AssemblerProgramState& state, ProgramSymbolDirectory& directory,
                        const BrowseInfoServices& services) {
    services.debugger.ClearDebugInfo();
    directory.Clear();
    services.panes.ClearBuildOutput();
    services.watches.Clear();
    services.panes.ClearTags();
    services.debugger.ClearKyvBreakpoints();
    services.debugger.ClearWyxBreakpoints();
    state.layout.fill(0);
}

void RestoreWindows(const std::vector<BrowseWindow>& windows, const AssemblerProgramState& state,
                    const BrowseInfoServices& services) {
    // The first line is the topmost window, so it is opened last.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        const std::string relative = PathMakeRelative(window->file, state.projectFolder);
        // The program's main source is skipped: with the base name "demo", a window on "demo.src"
        // in the project folder is not opened from here. The path is made relative first so that
        // an absolute entry compares equal too.
        if (StrEqualNoCase(relative, state.baseName + ".src"))
            continue;
        const std::string path = PathMakeAbsolute(state.projectFolder, window->file);
        // A document that cannot be opened is passed over, and the remaining windows are still
        // restored.
        if (services.documents.OpenDocument(path))
            services.panes.SetWindowPosition(path, window->selectionStart, window->selectionEnd,
                                             window->firstVisibleLine);
    }
}

// The reverse of CaptureModule. The module is added first because its symbols and lines go in
// through the reference that AddModule returns.
void RestoreModule(const BrowseModule& module, const AssemblerProgramState& state, ProgramSymbolDirectory& directory) {
    ProgramModuleRef ref = directory.AddModule(PathMakeAbsolute(state.projectFolder, module.source),
                                               module.firstLineIndex, module.value, module.caseSensitive, module.wyx,
                                               module.wyxProgram, module.wyxImageAddress, module.wyxImageSize);
    for (const ProgramSymbol& symbol : module.symbols)
        ref.AddSymbol(symbol.name, symbol.value, symbol.flags, symbol.extra);
    // Entries without a partner are dropped: five source lines and three addresses give three
    // listed lines.
    const size_t listed = std::min(module.sourceLines.size(), module.addresses.size());
    for (size_t i = 0; i < listed; ++i)
        ref.AddListedLine(true, module.sourceLines[i], module.addresses[i]);
    const size_t unlisted = std::min(module.unlistedAddresses.size(), module.unlistedLines.size());
    for (size_t i = 0; i < unlisted; ++i)
        ref.AddAddressLine(true, module.unlistedAddresses[i], module.unlistedLines[i]);
}

BrowseModule CaptureModule(const ProgramModuleRef& ref, const AssemblerProgramState& state) {
    const ProgramModule& module = *ref.Module();
    BrowseModule captured;
    // Stored relative to the project folder; RestoreModule makes it absolute again against the
    // folder of that time.
    captured.source = PathMakeRelative(module.SourceName(), state.projectFolder);
    captured.firstLineIndex = ref.FirstLineIndex();
    captured.value = module.ReservedWord();
    captured.wyx = module.wyx;
    captured.wyxProgram = module.WyxProgramName();
    captured.wyxImageAddress = module.WyxImageAddress();
    captured.wyxImageSize = module.WyxImageSize();
    captured.caseSensitive = module.caseSensitive;
    captured.symbols = module.Symbols();
    const ModuleListedLines listed = ref.ListedLines();
    // Positions in these line tables run from 1 to Count(), both included.
    for (uint32_t i = 1; i <= listed->Count(); ++i) {
        captured.sourceLines.push_back(listed->At(i).firstKey);
        captured.addresses.push_back(listed->At(i).secondKey);
    }
    for (uint32_t i = 1; i <= module.UnlistedLines().Count(); ++i) {
        // The keys are the other way round from the listed lines above: here the first key is the
        // address and the second the source line. RestoreModule passes them on in the same order.
        captured.unlistedAddresses.push_back(module.UnlistedLines().At(i).firstKey);
        captured.unlistedLines.push_back(module.UnlistedLines().At(i).secondKey);
    }
    return captured;
}

} // namespace

// Reads the state without changing it. Only the Kyv breakpoints go into the record; Wyx
// breakpoints have no place in it.
BrowseInfo CaptureBrowseInfo(const AssemblerProgramState& state, const ProgramSymbolDirectory& directory,
                             const BrowseInfoServices& services) {
    BrowseInfo info;
    info.target = FormatTargetProfile(state.profile);
    const std::string listing = PathMakeAbsolute(state.projectFolder, state.baseName + ".lst");
    std::vector<std::string> moduleSources;
    // Made absolute because the panes report their windows with full paths.
    for (int32_t i = 0; i < directory.GetModuleCount(); ++i)
        moduleSources.push_back(PathMakeAbsolute(state.projectFolder, directory.GetSourceName(i)));
    for (const ProjectWindow& window : services.panes.OpenWindows()) {
        // A module source keeps the full path of its window; only the listing's path is made
        // relative below.
        BrowseWindow written{window.path, window.selectionStart, window.selectionEnd, window.firstVisibleLine};
        if (SamePathIgnoringCase(window.path, listing))
            written.file = PathMakeRelative(window.path, state.projectFolder);
        else if (std::none_of(moduleSources.begin(), moduleSources.end(),
                              [&](const std::string& source) { return SamePathIgnoringCase(window.path, source); }))
            continue;
        info.windows.push_back(std::move(written));
    }
    info.buildOutput = services.panes.BuildLines();
    info.breakpoints = services.debugger.KyvBreakpoints();
    for (int list = 0; list < 2; ++list)
        for (const std::string& expression : services.watches.Expressions(list))
            if (!expression.empty())
                info.watches.push_back({list, expression});
    info.xdataSymbol = state.xdataSymbol;
    info.layout = state.layout;
    // The walk ends when NextModule gives a reference that tests false; with an empty directory
    // the loop does not run.
    for (ProgramModuleRef module = directory.ModuleAt(0); module; module = directory.NextModule(module))
        info.modules.push_back(CaptureModule(module, state));
    // Marks the record as whole, so that ApplyBrowseInfo runs its final steps when given it
    // directly, without a file in between.
    info.complete = true;
    return info;
}

bool SaveBrowseInfo(const std::string& path, const AssemblerProgramState& state,
                    const ProgramSymbolDirectory& directory, const BrowseInfoServices& services) {
    services.prompt.SetStatusText("Saving browse info...");
    // The result is kept until the status text is back to "Ready", which happens after a failure
    // too.
    const bool written =
        ReplaceFileContents(PathToFileSystem(path), FormatBrowseInfo(CaptureBrowseInfo(state, directory, services)));
    services.prompt.SetStatusText("Ready");
    return written;
}

// Adds to what is there: watches, breakpoints, build lines and modules are not cleared here, so a
// caller that wants a fresh start clears them first, as LoadBrowseInfo does.
void ApplyBrowseInfo(const BrowseInfo& info, AssemblerProgramState& state, ProgramSymbolDirectory& directory,
                     const BrowseInfoServices& services) {
    // ParseTargetProfile returns a value when the text could not be read, so this branch is the
    // failure case.
    if (ParseTargetProfile(state.profile, info.target).has_value())
        state.profile.SetChip(*FindChipClass(FallbackChip));
    RestoreWindows(info.windows, state, services);
    // The build output has to be back before CheckWyxSignatures runs, since that counts the errors
    // in it.
    for (const std::string& line : info.buildOutput)
        services.panes.AppendBuildLine(line);
    for (const BrowseBreakpoint& breakpoint : info.breakpoints)
        services.debugger.AddListingBreakpoint(breakpoint.address, breakpoint.listingLine);
    for (const BrowseWatch& watch : info.watches)
        services.watches.Add(watch.list == 1 ? 1 : 0, watch.expression);
    state.xdataSymbol = info.xdataSymbol;
    state.layout = info.layout;
    for (const BrowseModule& module : info.modules)
        RestoreModule(module, state, directory);
    if (!info.complete)
        return;

    // Fetched from the debugger again, not taken from info, because SetKyvBreakpointSource counts
    // positions in the debugger's own list. This has to follow the restoring of the modules, whose
    // line maps turn a listing line into a source line.
    const std::vector<BrowseBreakpoint> breakpoints = services.debugger.KyvBreakpoints();
    for (size_t i = 0; i < breakpoints.size(); ++i) {
        std::string file;
        int32_t line = -1;
        directory.SourceLineAt(file, breakpoints[i].listingLine, line, false);
        services.debugger.SetKyvBreakpointSource(i, file, line);
    }
    services.debugger.ValidateWyxBreakpoints();
    services.debugger.RestoreBreakpointMarkers();
    CheckWyxSignatures(directory, services);
    services.panes.ShowTargetProfile(FormatTargetProfile(state.profile));
    services.panes.ShowCurrentConfig();
    services.panes.HideTraceTab();
    services.prompt.SetStatusText("Ready");
}

bool LoadBrowseInfo(const std::string& path, AssemblerProgramState& state, ProgramSymbolDirectory& directory,
                    const BrowseInfoServices& services) {
    // The old state goes before the file is read, so a failed read leaves an empty debugger state,
    // not the previous program's.
    ClearDebuggerState(state, directory, services);
    std::string text;
    std::string error;
    if (!ReadWholeFile(PathToFileSystem(path), MaxBrowseFileSize, text, error))
        return false;
    services.prompt.SetStatusText("Loading browse info...");
    // These are views into text, which therefore has to stay unchanged until the parsing is done.
    std::vector<std::string_view> lines;
    LineScanner scanner(text);
    std::string_view line;
    bool ended = false;
    while (scanner.Next(line, ended))
        lines.push_back(line);
    ApplyBrowseInfo(ParseBrowseInfo(lines), state, directory, services);
    return true;
}

void CheckWyxSignatures(const ProgramSymbolDirectory& directory, const BrowseInfoServices& services) {
    // Holds the name of the module just before, not every name seen. For the modules "Main",
    // "MAIN", "" and "main" the second is skipped as a repeat, the empty name ends the run, and
    // the last is checked and registered again.
    std::string previous;
    for (int32_t i = 0; i < directory.GetModuleCount(); ++i) {
        const std::string name = directory.GetWyxProgramName(i);
        const bool sameAsBefore = StrEqualNoCase(name, previous);
        previous = name;
        if (name.empty() || sameAsBefore)
            continue;
        int32_t value = -1;
        uint32_t kind = 0;
        std::string source;
        int32_t extra = 0;
        const bool found = directory.FindSymbol(name + ":$SIGNATURE", value, kind, source, extra, true);
        // With errors in the build output a missing signature gives no warning, but the program is
        // still registered below.
        if (!found && services.panes.CountBuildErrors() == 0)
            services.prompt.MessageBox("WARNING: Wyx program " + name +
                                           " has no $SIGNATURE \nDebugging may not be possible",
                                       "Qorlan", PromptButtons::Ok, PromptIcon::Warning);
        // Without a signature both numbers are passed as -1, whatever the lookup left in value and
        // kind.
        services.debugger.RegisterWyxProgram(name, found ? value : -1, found ? static_cast<int32_t>(kind) : -1);
    }
}

} // namespace qor

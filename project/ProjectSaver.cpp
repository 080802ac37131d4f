// Building the project file's lines from the live project and writing them.
#include "project/ProjectSaver.h"

#include "common/TextHelpers.h"
#include "project/ProjectFileItems.h"
#include "project/ProjectFileStore.h"
#include "project/ProjectFileWriter.h"

namespace qor {

namespace {

// The placeholder items of the pass-switch line, always written as 1.
constexpr size_t AlwaysOnOptimizerSwitches[] = {3, 9, 12};

// `base` is the project folder for most of the sections, but the target folder for the hex and
// library files, which are stored relative to where the build puts them.
std::string Relative(const std::string& path, const std::string& base) {
    return ProjectFilePath(path, base);
}

// Collects what all configurations share. Besides filling the sections it rewrites
// `state.WindowList`, so building the lines changes the live state even when the write that
// follows fails. Texts that could hold a ';' go through EscapeItemText, since that character ends
// an item when the line is read.
ProjectWideSections ProjectWide(ProjectModel& model, ProjectServices& s) {
    ProjectState& state = model.State();
    const std::string& dir = state.ProjectDir;
    ProjectWideSections p;
    p.currentConfig = state.CurrentConfigName;
    p.name = state.ProjectName;
    for (size_t i = 0; i < state.ProjectFiles.Size(); ++i)
        p.files.push_back(EscapeItemText(Relative(state.ProjectFiles[i].path, dir)));
    model.Tree().EnumerateTree(state.ProjectFiles, dir, p.projectTree, p.fileTree);

    // The list is rebuilt from the open windows, most recently used first, and then copied into
    // the sections. Windows without a path are left out, because there would be no file to open
    // again.
    state.WindowList.clear();
    for (const ProjectWindow& window : s.windows.OpenWindows()) {
        if (window.path.empty())
            continue;
        std::string line = EscapeItemText(Relative(window.path, dir));
        if (window.hasView)
            line += ";" + JoinDecimalItems({window.selectionStart, window.selectionEnd, window.firstVisibleLine});
        state.WindowList.push_back(line);
    }
    p.windows = state.WindowList;

    // The file names share one item, joined with '&', so that the number of ';' separated items
    // stays the same however many files a program has.
    for (const WyxBreakpoint& b : s.breakpoints.Wyx()) {
        std::vector<std::string> files;
        for (const std::string& file : b.files)
            files.push_back(Relative(file, dir));
        p.wyxBreakpoints.push_back(b.program + ";" + JoinStrings(files, "&") + ";" +
                                   JoinDecimalItems({b.address, b.line, b.savedWord}) + ";");
    }
    for (const KyvBreakpoint& b : s.breakpoints.Kyv())
        p.breakpoints.push_back(EscapeItemText(Relative(b.file, dir)) + ";" + JoinDecimalItems({b.line, b.address}));
    p.watch = s.watches.Expressions();
    // The array index is the tag number, so an unset tag leaves its own slot as it was and doesn't
    // shift the other one. A negative line counts as unset.
    for (int tag = 0; tag < 2; ++tag)
        if (std::optional<TagPosition> position = s.tags.Tag(tag); position && position->line >= 0)
            p.marker[static_cast<size_t>(tag)] =
                FormatDecimal(position->line) + ";" + EscapeItemText(Relative(position->path, dir));
    return p;
}

// True only when parsing stopped at position 0. Text that parses completely gives no stop position
// and counts as known, as does text that fails further on.
bool NamesUnknownChip(const std::string& profileText) {
    TargetProfile profile;
    const std::optional<size_t> stop = ParseTargetProfile(profile, profileText);
    return stop && *stop == 0;
}

// Takes no more numbers per entry than both the list's count and the entry's array allow: a count
// of 2 over an array of 3 writes the first two.
std::vector<std::string> Histories(const LruList& list) {
    std::vector<std::string> lines;
    for (const LruEntry& entry : list) {
        std::vector<uint32_t> numbers;
        for (int i = 0; i < list.NumberCount() && i < static_cast<int>(entry.numbers.size()); ++i)
            numbers.push_back(static_cast<uint32_t>(entry.numbers[static_cast<size_t>(i)]));
        lines.push_back(FormatHistoryEntry(entry.text, numbers));
    }
    return lines;
}

} // namespace

// Works on `c` directly, so the values settled at the top stay in the caller's configuration. Of
// the services it uses the histories and the debugger.
ConfigurationSections SavedConfigurationSections(const ProjectState& state, ProjectConfiguration& c,
                                                 ProjectServices& s) {
    const std::string& dir = state.ProjectDir;
    // Has to run before the library lines are put together below, which format this version.
    if (c.LibraryVersion == 0)
        c.LibraryVersion = 0x1000;
    // A start of -1 means that none is set, and then CODE keeps its value.
    if (c.EmbeddedImage.empty() && c.CodeHighStart != -1)
        c.Code = 0x400;

    ConfigurationSections k;
    k.name = state.CurrentConfigName;
    k.targetDir = Relative(c.TargetDir, dir);
    // Without a board of the list, line 1 is what the load read there: the profile text, or the
    // name of a board this installation does not know (empty too). The profile goes on line 1
    // only when its chip is known: the same text on both lines with a chip that is not would
    // make every later load refuse the file.
    std::string board = c.BoardName.empty() ? c.BoardLegacyName : c.BoardName;
    if (board.empty())
        board = c.TargetText;
    if (board.empty() && !NamesUnknownChip(c.TargetProfileText))
        board = c.TargetProfileText;
    k.target = {board, c.TargetProfileText};
    // The quotes are written even without an image, so the line then holds an empty quoted string.
    k.os = "\"" + (c.EmbeddedImage.empty() ? std::string() : Relative(c.EmbeddedImage, dir)) + "\"";
    for (size_t i = 0; i < state.ProjectFiles.Size(); ++i)
        if (state.ProjectFiles[i].ignored)
            k.ignored.push_back(EscapeItemText(Relative(state.ProjectFiles[i].path, dir)));
    // Taken from the chip profile and not from a setting, so it follows the selected chip.
    const int32_t internalRam = static_cast<int32_t>(c.Profile.GetInternalRamSize().usable);
    const int32_t map[] = {c.CodeSetting, c.Xdata,     c.XdataStack,     c.XdataAfterCode, c.StackBySize,
                           c.StackSize,   internalRam, c.IramStackLimit, c.XdataLinked};
    // The position in `map` gives each value its meaning, so the order must not change. The loop
    // runs to the size of `k.map`, which therefore must not exceed the nine values listed above.
    for (size_t i = 0; i < k.map.size(); ++i)
        k.map[i] = FormatHex(map[i]);
    k.hex = c.HexFile.empty() ? state.ProjectName + ".hex" : Relative(c.HexFile, c.TargetDir);
    // Only the first folder of each list goes here, library before include, with a placeholder
    // when the list is empty. The two loops below start at 1 for the rest: include folders A, B, C
    // put A on this line and B and C into `includePaths`.
    k.path = {c.LibraryFolders.empty() ? std::string("$(LibDir)") : c.LibraryFolders[0],
              c.IncludeFolders.empty() ? std::string("$(IncDir)") : c.IncludeFolders[0]};
    for (size_t i = 1; i < c.IncludeFolders.size(); ++i)
        k.includePaths.push_back(c.IncludeFolders[i]);
    for (size_t i = 1; i < c.LibraryFolders.size(); ++i)
        k.libraryPaths.push_back(c.LibraryFolders[i]);
    k.libraries = c.Libraries;

    // A copy, so that the forced items reach the file without changing the live switches. It needs
    // at least 13 entries, as index 12 is written.
    std::vector<int32_t> debugSwitches(c.OptimizerDebug.begin(), c.OptimizerDebug.end());
    for (size_t index : AlwaysOnOptimizerSwitches)
        debugSwitches[index] = 1;
    k.optimize = {JoinHexItems({c.OptimizeMode, c.COptimizationLevel, c.ShowOriginalCode, c.DisableCWarnings}),
                  JoinHexItems(debugSwitches), FormatHex(c.OptimizerSwitch1), FormatHex(c.OptimizerSwitch2)};
    k.userVars = c.UserDefinitions;
    k.embed = JoinDecimalItems({c.AsmOption, c.IdataStart, c.CodeHighStart, c.DebugEnabled, c.AsmWarningLevel});
    k.trace = FormatDecimal(c.TraceEnabled);

    // A library mode other than 0 wins over the bootloader. Otherwise a fixed-size bootloader
    // packs its start from bit 20 up, a marker in bit 19 and its size below: start 0x12 and size
    // 0x1000 give 0x01200000 | 0x1000 | 0x80000 = 0x01281000. The size has to stay below 0x80000
    // to keep clear of the marker, and only the low 12 bits of the start survive the shift.
    std::string libraryLine = "0";
    if (c.LibraryMode != 0)
        libraryLine = FormatDecimal(c.LibraryMode);
    else if (c.FixedSizeBootloader)
        libraryLine = FormatHex(static_cast<int32_t>((static_cast<uint32_t>(c.ProtectedAreaStart) << 20) |
                                                     static_cast<uint32_t>(c.BootloaderSize) | 0x80000u));
    k.createLib = {libraryLine,
                   c.LibraryFile.empty() ? "Lib" + state.ProjectName + ".a" : Relative(c.LibraryFile, c.TargetDir),
                   FormatHex(c.LibraryVersion)};
    // The output file mode is stored one lower than it is held, so mode 1 is written as 0. The
    // fifth number is a constant 1 that keeps the later ones in position.
    k.binary = {state.ProjectName + ".bin",
                JoinDecimalItems({c.FirmwareSignature, c.OutputReserved1, c.OutputReserved2, c.OutputReserved3, 1,
                                  c.FillPattern, c.OutputFileMode - 1, c.SplitAddress, c.DfuVendorId, c.DfuProductId,
                                  c.DfuId, c.DfuLoadAddress}),
                c.FirmwareVersion};
    k.aesKeyText = c.AesKeyText;
    const CpuClass& chip = c.Profile.Cpu();
    // Chips without this flag leave `k.fuses` unset; the debug option below depends on the chip
    // family in the same way.
    if (chip.flags & 0x80u)
        k.fuses = JoinDecimalItems({c.Fuses.begin(), c.Fuses.end()});
    if (chip.familyCode == ChipFamily::A43x)
        k.debugOption = FormatDecimal(c.DebugOption);
    // A program without histories leaves the three sections as they were constructed.
    if (s.histories) {
        k.quickWatchHistory = Histories(s.histories->quickWatch);
        k.findHistory = Histories(s.histories->find);
        k.replaceHistory = Histories(s.histories->replace);
    }
    // The file keeps the third entry first.
    if (const std::optional<std::array<std::string, 3>> traps = s.debugger.TrapTexts())
        k.trap = std::array<std::string, 3>{(*traps)[2], (*traps)[0], (*traps)[1]};
    return k;
}

// The configuration is passed live, not as a copy, so the settled values stay in the project. The
// lines last read go in as well, as the source of the configurations that aren't current.
std::vector<std::string> BuildProjectFileLines(ProjectModel& model, ProjectServices& services) {
    const ProjectWideSections project = ProjectWide(model, services);
    const ConfigurationSections current = SavedConfigurationSections(model.State(), model.Configuration(), services);
    return ProjectFileLines(project, current, model.State().ConfigurationNames,
                            ProjectFileText(model.State().ProjectLines));
}

bool SaveProject(ProjectModel& model, ProjectServices& services) {
    ProjectState& state = model.State();
    // The flag is used up here, so only one save is skipped. The caller gets true and can't tell
    // this from a written file.
    if (state.SkipNextSave) {
        state.SkipNextSave = false;
        return true;
    }
    // Asked as for a document changed outside; the safe answer keeps the file on disk.
    if (ProjectFileChangedOutside(state) &&
        services.prompt.MessageBox(state.ProjectFile +
                                       " : Project file has been modified outside Qorlan\nOverwrite it with the "
                                       "project as Qorlan holds it ?",
                                   "File modified", PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return false;
    // On failure the remembered stamp stays that of the last successful read or write.
    if (!WriteProjectFile(state.ProjectFile, BuildProjectFileLines(model, services), services.prompt))
        return false;
    // Without the new stamp the next save would take this write for a change made outside and ask
    // the user about it.
    RememberProjectFileStamp(state);
    return true;
}

} // namespace qor

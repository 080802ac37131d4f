// The order of a project load, and the project-wide parts: file list and tree, windows,
// bookmarks, breakpoints and watches. The configuration's settings are read in
// ProjectLoadSettings.cpp.
#include "project/ProjectLoader.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "project/ProjectFileItems.h"
#include "project/ProjectFileStore.h"
#include "project/ProjectImportCheck.h"

namespace qor {

namespace {

// Files whose opening would switch projects or load a program: a restored window is a plain
// editor, so such entries are left out.
bool OpensAsProject(const std::string& path) {
    // Three kinds are told by FileKindOf; project files are told by the extension "dcp" in either
    // case, so "Main.DCP" is left out too.
    const int kind = FileKindOf(path);
    return kind == FileKind::AsmProgram || kind == FileKind::Object || kind == FileKind::Library ||
           StrEqualNoCase(PathExtension(path), "dcp");
}

} // namespace

// The path is set first because LoadProject takes the file from the model and resolves stored
// paths against the ProjectDir derived from it. With the three flags false, the configuration name
// comes from the file, the windows are restored and the debug information is loaded.
int OpenProjectFile(ProjectModel& model, ProjectServices& services, const std::string& projectFile,
                    std::string* failure) {
    model.SetProjectFile(projectFile);
    ProjectLoader loader(model, services);
    const int result = loader.LoadProject(false, false, false);
    // The result is compared with Loaded rather than tested for non-zero: Refused is 2 and would
    // otherwise count as an open project.
    model.State().ProjectOpen = result == LoadResult::Loaded;
    if (failure)
        *failure = loader.Failure();
    return result;
}

// Hands the result back so that a caller can leave with "return Fail(...)". SkipNextSave has to be
// set on every failing exit after the reset in LoadProject, which clears it; a plain return would
// let the next save write a half-read project over the file.
int ProjectLoader::Fail(int result, std::string reason) {
    model_.State().SkipNextSave = true;
    failure_ = std::move(reason);
    return result;
}

// Missing("MAP", true) with the configuration "Debug" current gives: the section [MAP] is missing
// in the configuration "Debug". The name is the one in the state at the time of the call.
int ProjectLoader::Missing(const char* keyword, bool inConfiguration) {
    std::string reason = std::string("the section [") + keyword + "] is missing";
    if (inConfiguration)
        reason += " in the configuration \"" + model_.State().CurrentConfigName + "\"";
    return Fail(LoadResult::Failed, reason);
}

// Looks the section up under the configuration name held at the moment of the call, so LoadProject
// must have settled that name before the first use.
size_t ProjectLoader::Section(const char* keyword) const {
    return text_.FindSection(keyword, model_.State().CurrentConfigName);
}

size_t ProjectLoader::ProjectSection(const char* keyword) const {
    return text_.FindSection(keyword);
}

// Offset 1 is the line after the header. A section without lines and one whose first line is empty
// give the same empty string, so callers cannot tell them apart.
std::string ProjectLoader::FirstLine(size_t header) const {
    const size_t line = text_.SectionLine(header, 1);
    return line == ProjectFileText::NotFound ? std::string() : text_.Lines()[line];
}

// The lines "a", "b", "", "c" give "a" and "b". Optional sections such as PROJECTTREE and IGNORED
// are passed in without a check, so the header may be NotFound here.
std::vector<std::string> ProjectLoader::ListLines(size_t header) const {
    std::vector<std::string> lines = text_.SectionLines(header);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].empty()) {
            lines.resize(i);
            break;
        }
    return lines;
}

// Variables are expanded with the values they hold at the time of the call, so a variable that
// stored paths use must be published before those paths are read.
std::string ProjectLoader::Absolute(const std::string& text, const std::string& base) const {
    const UserVariables& variables = model_.Variables();
    return PathFromProjectFile(text, base, [&variables](const std::string& t) { return variables.Expanded(t); });
}

// Returns at the first section that fails, with no rollback: the old project is already cleared
// and the new one partly filled. ProjectValid stays false in that case, and Fail blocks the next
// save.
int ProjectLoader::LoadProject(bool keepConfigName, bool configOnly, bool skipDebugInfo) {
    ProjectState& state = model_.State();
    ProjectConfiguration& config = model_.Configuration();

    // Must come before the first possible Fail, because it clears SkipNextSave.
    model_.ResetConfiguration();
    failure_.clear();
    s_.tags.ClearTags();
    s_.watches.Clear();
    s_.breakpoints.ClearWyx();
    state.ProjectLines.clear();
    state.ConfigurationNames.clear();
    state.ProjectValid = false;
    config.UserDefinitions.clear();
    model_.Tree().Clear();
    state.ProjectFiles.Clear();
    config.LibrariesAsRead.clear();
    config.Libraries.clear();
    s_.debugger.DiscardDebugInfo();
    s_.breakpoints.ClearKyv();

    // Taken before the read: a change made while it reads makes the next save ask.
    RememberProjectFileStamp(state);
    std::string readError;
    if (!ReadProjectFile(state.ProjectFile, s_.prompt, text_, &readError))
        return Fail(LoadResult::Failed, readError);
    // The emptiness test comes first, as Lines()[0] does not exist in an empty text. The header
    // line must match exactly, including case.
    if (text_.Empty() || text_.Lines()[0] != ProjectFileHeader::CurrentConfig) {
        const char* message = text_.Empty() ? "Empty project file" : "Corrupted project file";
        s_.prompt.MessageBox(message, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
        return Fail(LoadResult::Failed, message);
    }
    state.ProjectLines = text_.Lines();
    // The second line of the file names the current configuration. When switching, the name
    // already in the state is kept instead. Every Section() lookup below depends on this choice.
    if (!keepConfigName)
        model_.SetCurrentConfigName(text_.Lines().size() > 1 ? text_.Lines()[1] : std::string());
    state.ConfigurationNames = text_.ConfigurationNames();

    if (!ReadFileListAndTree())
        return Missing("FILES", false);
    s_.boards.Rebuild();
    // The check may give Failed or Refused; the value is passed on unchanged so that the caller
    // can tell a refusal from an error.
    if (const int check = CheckImportConflicts(text_, s_.boards, s_.prompt); check != LoadResult::Loaded)
        return Fail(check, "the target of a configuration cannot be used (Project Import Conflicts)");

    const size_t name = ProjectSection("NAME");
    if (name == ProjectFileText::NotFound)
        return Missing("NAME", false);
    std::string projectName = FirstLine(name);
    // The name must not stay empty where it can be helped: it goes into the window title and the
    // library file name below.
    if (projectName.empty())
        projectName = PathBaseName(state.ProjectFile);
    model_.SetProjectName(projectName);
    s_.pane.ShowProjectName(projectName);

    const size_t path = Section("PATH");
    if (path == ProjectFileText::NotFound)
        return Missing("PATH", true);
    // The first line belongs to the libraries and the second to the includes. SectionLines is used
    // rather than ListLines so that an empty library line does not cut off the include line after
    // it.
    const std::vector<std::string> pathLines = text_.SectionLines(path);
    ReadFolders(Section("INCLUDEPATHS"), pathLines.size() > 1 ? pathLines[1] : std::string(), true);
    ReadFolders(Section("LIBRARYPATHS"), pathLines.empty() ? std::string() : pathLines[0], false);

    const size_t libraries = Section("LIBRARIES");
    if (libraries == ProjectFileText::NotFound)
        return Missing("LIBRARIES", true);
    config.LibrariesAsRead = text_.SectionLines(libraries);
    config.Libraries = config.LibrariesAsRead;

    if (!configOnly) {
        ReadMarkers();
        if (ProjectSection("WINDOWS") == ProjectFileText::NotFound)
            return Missing("WINDOWS", false);
        RestoreWindows();
    }
    // Both headers are checked before either section is read, so a missing WATCH adds no
    // breakpoints. The sections may be empty, but their headers must be there.
    for (const char* required : {"BREAKPOINTS", "WATCH"})
        if (ProjectSection(required) == ProjectFileText::NotFound)
            return Missing(required, false);
    ReadBreakpointsAndWatches();

    config.AesKeyText.clear();
    const size_t targetDir = Section("TARGETDIR");
    if (targetDir == ProjectFileText::NotFound)
        return Missing("TARGETDIR", true);
    // Set before the library file, which is built from it: the folder "/w/out" and the project
    // "blink" give "/w/out/Libblink.a".
    model_.SetTargetDir(Absolute(FirstLine(targetDir), state.ProjectDir));
    config.LibraryFile = PathJoin(config.TargetDir, "Lib" + state.ProjectName + ".a");
    config.LibraryVersion = 0x1000;

    const size_t target = Section("TARGET");
    if (target == ProjectFileText::NotFound)
        return Missing("TARGET", true);
    ReadTarget(target);
    model_.SetCurrentConfigName(state.CurrentConfigName);

    if (const size_t aes = Section("AES"); aes != ProjectFileText::NotFound) {
        const std::string line = FirstLine(aes);
        // The section is optional, and the prefix matches in either case: "key=abc" stores "abc".
        // Without the prefix the text stays empty, as cleared above.
        if (HasPrefixNoCase(line, "KEY="))
            config.AesKeyText = line.substr(4);
    }
    const size_t os = Section("OS");
    if (os == ProjectFileText::NotFound)
        return Missing("OS", true);
    ReadEmbeddedImage(os);
    // Runs after the file list is filled, and resolves paths against the same folder as the list
    // did, so that both name a file alike.
    for (const std::string& line : ListLines(Section("IGNORED")))
        state.ProjectFiles.SetIgnored(Absolute(UnescapeItemText(line), state.ProjectDir), true);

    const size_t map = Section("MAP");
    if (map == ProjectFileText::NotFound)
        return Missing("MAP", true);
    ReadMap(map);

    for (const char* required : {"HEX", "OPTIMIZE", "USERVARS", "EMBED", "TRACE"})
        if (Section(required) == ProjectFileText::NotFound)
            return Missing(required, true);
    ReadOptionalSettings();
    ReadHistories();

    s_.pane.FillProjectTree();
    // Only past the last required section does the project count as valid; each failing return
    // above leaves ProjectValid false.
    model_.SetProjectOpen();
    s_.pane.ClearBuildOutput();

    if (!skipDebugInfo) {
        // The debug information goes first, since the Wyx breakpoints are checked against the
        // programs it knows.
        s_.debugger.LoadDebugInfo();
        ReadWyxBreakpoints();
    }
    s_.breakpoints.RelocateKyv();
    // The request is made from the library folders, the libraries, the target folder and the
    // output file, so this waits until the settings are read.
    model_.ReloadLibraryIndex();
    s_.pane.ShowInfoRootPage();
    s_.pane.ShowCurrentConfig(state.CurrentConfigName);
    s_.pane.ShowTargetProfile(config.TargetProfileText);
    s_.debugger.ShowTraceTab(config.TraceEnabled == 1);
    // Only a project that opened goes to the top of the recent list.
    if (s_.profile)
        model_.UpdateRecentProjects(*s_.profile);
    return LoadResult::Loaded;
}

// FILETREE, which gives a folder number with each file, takes precedence; FILES is a plain list
// that goes under the root, folder 0. False is returned only when both are missing.
bool ProjectLoader::ReadFileListAndTree() {
    ProjectState& state = model_.State();
    CProjectTree& tree = model_.Tree();
    ProjectFileList& files = state.ProjectFiles;

    int number = 0;
    for (const std::string& line : ListLines(ProjectSection("PROJECTTREE"))) {
        ItemReader items(line);
        const std::string title = items.NextUserText();
        const int32_t parent = items.NextNumber(UnknownValueSigned);
        if (parent < 0)
            break;
        // Folders are numbered from 1 in line order, and FILETREE refers to these numbers. "Src"
        // with parent 0 followed by "Drivers" with parent 1 makes Src folder 1 and Drivers folder
        // 2 inside it. A folder moved to the root keeps its number, so later references still fit.
        ++number;
        // A parent that is no folder read before would make a loop or hang the folder nowhere:
        // the folder goes under the root.
        if (!tree.AddFolder(title, number, parent, false))
            tree.AddFolder(title, number, 0, false);
    }

    // Each file of the project is looked at once for the whole list.
    const ProjectFileList::Batch batch(files);
    const size_t fileTree = ProjectSection("FILETREE");
    if (fileTree != ProjectFileText::NotFound) {
        for (const std::string& line : ListLines(fileTree)) {
            ItemReader items(line);
            const int32_t folder = items.NextNumber(UnknownValueSigned);
            const std::string path = items.NextUserText();
            // A bad line ends the list, but the files read before it stay and the section still
            // counts as read.
            if (folder < 0 || path.empty())
                break;
            const size_t index = files.Insert(Absolute(path, state.ProjectDir), false, folder);
            // Insert gives End() for a file the list already holds, so a duplicate line adds no
            // second tree item and the first folder wins.
            if (index != files.End())
                tree.InsertFileItem(folder, &files[index]);
        }
        // The project order is the tree's, as the save writes it: lines of one folder that the
        // file gives apart must not build (and link) in another order before a save than after.
        tree.RefreshProjectFiles(files);
        return true;
    }
    const size_t fileList = ProjectSection("FILES");
    if (fileList == ProjectFileText::NotFound)
        return false;
    // Empty lines are skipped here, whereas in FILETREE the first one ends the list.
    for (const std::string& line : text_.SectionLines(fileList)) {
        if (line.empty())
            continue;
        const size_t index = files.Insert(Absolute(UnescapeItemText(line), state.ProjectDir), false, 0);
        if (index != files.End())
            tree.InsertFileItem(0, &files[index]);
    }
    return true;
}

void ProjectLoader::ReadMarkers() {
    const size_t marker = ProjectSection("MARKER");
    if (marker == ProjectFileText::NotFound)
        return;
    for (int tag = 0; tag < 2; ++tag) {
        const size_t index = text_.SectionLine(marker, tag + 1);
        if (index == ProjectFileText::NotFound || text_.Lines()[index].empty())
            return;
        ItemReader items(text_.Lines()[index]);
        const int32_t line = items.NextNumber(-1);
        const std::string file = items.NextUserText();
        if (line >= 0)
            s_.tags.SetTag(tag, Absolute(file, model_.State().ProjectDir), line);
    }
}

// WindowList keeps all lines as read, including those whose file is not opened. Entries that
// cannot be restored are skipped with continue, so EndRestore is still reached after BeginRestore.
void ProjectLoader::RestoreWindows() {
    ProjectState& state = model_.State();
    state.WindowList = text_.SectionLines(ProjectSection("WINDOWS"));
    s_.windows.BeginRestore();
    // The last line first, so that the first ends up the most recently used.
    for (auto line = state.WindowList.rbegin(); line != state.WindowList.rend(); ++line) {
        ItemReader items(*line);
        const std::string file = items.NextUserText();
        if (file.empty())
            continue;
        const std::string path = Absolute(file, state.ProjectDir);
        // The order matters: OpenDocument has an effect, so it is tried only after the path has
        // passed the other two tests.
        if (OpensAsProject(path) || !s_.files.IsFile(path) || !s_.documents.OpenDocument(path))
            continue;
        const int32_t anchor = items.NextNumber(UnknownValueSigned);
        const int32_t caret = items.NextNumber(UnknownValueSigned);
        s_.windows.Restored(path, anchor, caret);
    }
    s_.windows.EndRestore();
}

void ProjectLoader::ReadBreakpointsAndWatches() {
    const std::string& projectDir = model_.State().ProjectDir;
    for (const std::string& line : text_.SectionLines(ProjectSection("BREAKPOINTS"))) {
        ItemReader items(line);
        KyvBreakpoint breakpoint;
        breakpoint.file = items.NextUserText();
        if (breakpoint.file.empty())
            continue;
        breakpoint.file = Absolute(breakpoint.file, projectDir);
        // The reader moves on with each call, so these calls must keep the order of the items in
        // the line: file, line, address.
        breakpoint.line = items.NextNumber(UnknownValueSigned);
        breakpoint.address = items.NextNumber(UnknownValueSigned);
        s_.breakpoints.AddKyv(breakpoint);
    }
    s_.breakpoints.ShowKyvMarkers();
    for (const std::string& line : text_.SectionLines(ProjectSection("WATCH")))
        if (!line.empty())
            s_.watches.Add(line);
}

// The items are program, files, address, line and saved word; address comes before line here, the
// reverse of the BREAKPOINTS section. The program is kept as written, while the files are made
// absolute.
void ProjectLoader::ReadWyxBreakpoints() {
    const std::string& projectDir = model_.State().ProjectDir;
    for (const std::string& line : text_.SectionLines(ProjectSection("WYXBREAKPOINTS"))) {
        ItemReader items(line);
        WyxBreakpoint breakpoint;
        breakpoint.program = items.NextText();
        if (breakpoint.program.empty())
            continue;
        std::vector<std::string> files;
        // One item holds several files joined by "&": "a.c&&b.c" gives two files, as the empty
        // piece is dropped.
        SplitAtChars(items.NextText(), "&", files);
        for (const std::string& file : files)
            if (!file.empty())
                breakpoint.files.push_back(Absolute(file, projectDir));
        breakpoint.address = items.NextNumber(UnknownValueSigned);
        breakpoint.line = items.NextNumber(UnknownValueSigned);
        breakpoint.savedWord = items.NextNumber(UnknownValueSigned);
        // Programs the debug information does not know are left out.
        s_.breakpoints.AddWyx(breakpoint);
    }
}

} // namespace qor

// Export Configuration: checks, emptying the folder, copies and the new project file.
#include "project/ExportConfiguration.h"

#include "common/Folders.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "project/ProjectFileItems.h"
#include "project/ProjectFileWriter.h"
#include "project/ProjectSaver.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace qor {

namespace {

namespace fs = std::filesystem;

constexpr const char* Caption = "Qorlan";
// What a library's users need of a library project: its sources and headers, and files of no
// known kind (documentation, data).
constexpr int LibraryExportKinds =
    FileKind::Header | FileKind::KyvSource | FileKind::Include | FileKind::WyxSource | FileKind::Other;

// The path with every link and "." or ".." resolved as far as it exists, so that two spellings
// of one folder compare equal.
fs::path Resolved(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(PathToFileSystem(path)), error);
    if (error)
        resolved = fs::absolute(fs::path(PathToFileSystem(path)), error).lexically_normal();
    // A trailing separator leaves an empty last component behind.
    if (!resolved.empty() && !resolved.has_filename())
        resolved = resolved.parent_path();
    return resolved;
}

// True when `inner` is `outer` or lies below it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}

std::string SourcePath(const ProjectModel& model, const ProjectFileEntry& entry) {
    return PathToFileSystem(model.Variables().Expanded(entry.path));
}

bool Exported(const ProjectModel& model, const ProjectFileEntry& entry) {
    if (entry.ignored)
        return false;
    return model.Configuration().LibraryMode == 0 || (entry.kind & LibraryExportKinds) != 0;
}

int Message(PromptIf& prompt, const std::string& text) {
    return prompt.MessageBox(text, Caption, PromptButtons::Ok, PromptIcon::Error);
}

// A stored relative path (either separator) as it lies below the project folder; empty when it
// is absolute or leads out of the project folder.
std::string RelativeBelowProject(const std::string& text) {
    const fs::path path = fs::path(PathToFileSystem(text)).lexically_normal();
    if (path.empty() || path.is_absolute() || *path.begin() == "..")
        return {};
    return path.generic_string();
}

// The configuration's include or library folder, resolved; empty when it lies outside the
// project folder (the exported project then names it by its absolute path).
std::string FolderBelowProject(const ProjectModel& model, const std::string& folder, std::string& relative) {
    const std::string& projectDir = model.State().ProjectDir;
    const fs::path project = Resolved(projectDir);
    const fs::path resolved = Resolved(PathMakeAbsolute(
        projectDir, folder, [&model](const std::string& text) { return model.Variables().Expanded(text); }));
    if (!IsWithin(resolved, project))
        return {};
    relative = resolved.lexically_relative(project).generic_string();
    if (relative == ".")
        relative.clear();
    return resolved.string();
}

// The files of one kind directly in a folder, by name.
std::vector<std::string> FilesOfKind(const std::string& folder, int kinds) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && (FileKindOf(it->path().filename().string()) & kinds) != 0)
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string JoinRelative(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// What the configuration's build reads besides the listed files: headers beside the exported
// sources, headers in the include folders and libraries in the library folders that lie inside
// the project, and the '@' definition files. False with `problem` when a definition file is
// missing.
bool ConfigurationInputs(const ProjectModel& model, const std::vector<ExportedFile>& listed,
                         std::vector<ExportedFile>& inputs, std::string& problem) {
    constexpr int HeaderKinds = FileKind::Header | FileKind::Include;
    constexpr int SourceKinds = FileKind::C | FileKind::KyvSource | HeaderKinds | FileKind::WyxSource;
    const auto addFolder = [&inputs](const std::string& folder, const std::string& relative, int kinds) {
        for (const std::string& name : FilesOfKind(folder, kinds))
            inputs.push_back({(fs::path(folder) / name).string(), JoinRelative(relative, name)});
    };
    std::set<std::string> besideSources;
    for (const ExportedFile& file : listed) {
        if ((FileKindOf(file.source) & SourceKinds) == 0)
            continue;
        const std::string folder = fs::path(file.source).parent_path().string();
        if (besideSources.insert(folder).second)
            addFolder(folder, fs::path(PathToFileSystem(file.relative)).parent_path().generic_string(), HeaderKinds);
    }
    const ProjectConfiguration& c = model.Configuration();
    std::string relative;
    for (const std::string& folder : c.IncludeFolders)
        if (const std::string inside = FolderBelowProject(model, folder, relative); !inside.empty())
            addFolder(inside, relative, HeaderKinds);
    for (const std::string& folder : c.LibraryFolders)
        if (const std::string inside = FolderBelowProject(model, folder, relative); !inside.empty())
            addFolder(inside, relative, FileKind::Library | FileKind::Object);
    for (const std::string& entry : c.UserDefinitions) {
        if (entry.empty() || entry[0] != '@')
            continue;
        const std::string path = ResolveExistingPath(PathToFileSystem(model.State().ProjectDir + entry.substr(1)));
        std::error_code error;
        if (path.empty() || !fs::is_regular_file(fs::path(path), error)) {
            problem = "Can not copy " + PathToFileSystem(model.State().ProjectDir + entry.substr(1)) +
                      "\r\nThe definitions file does not exist.\r\nAborting";
            return false;
        }
        inputs.push_back({path, ExportedDefinitionEntry(entry).substr(1)});
    }
    return true;
}

} // namespace

std::string ExportedDefinitionEntry(const std::string& entry) {
    if (entry.empty() || entry[0] != '@')
        return entry;
    const std::string inside = RelativeBelowProject(entry.substr(1));
    return inside.empty() ? "@" + PathFileName(PathToFileSystem(entry.substr(1))) : entry;
}

std::string ExportedFolderEntry(const ProjectModel& model, const std::string& folder) {
    // A variable names the same folder wherever the project lies.
    if (folder.find("$(") != std::string::npos || PathIsAbsolute(folder))
        return folder;
    std::string relative;
    if (!FolderBelowProject(model, folder, relative).empty())
        return folder;
    return PathWithSeparator(Resolved(PathMakeAbsolute(model.State().ProjectDir, folder)).string());
}

std::string ExportProjectName(const std::string& projectName, const std::string& configName) {
    // Refused by other file systems or awkward in a shell; spaces and dots at either end vanish
    // or mislead in a folder name.
    constexpr std::string_view unsafe = "<>:\"/\\|?*";
    std::string config;
    for (char c : configName)
        if (static_cast<unsigned char>(c) >= 0x20 && unsafe.find(c) == std::string_view::npos)
            config.push_back(c);
    const size_t first = config.find_first_not_of(" .");
    config =
        first == std::string::npos ? std::string() : config.substr(first, config.find_last_not_of(" .") - first + 1);
    return config.empty() ? projectName : projectName + "-" + config;
}

bool EraseFolderContents(const std::string& folder) {
    std::error_code error;
    const fs::path root(PathToFileSystem(folder));
    if (!fs::exists(fs::symlink_status(root, error)))
        return true;
    // The entries are taken first: a folder changed while it is listed may be listed wrongly.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error)
        return false;
    for (const fs::path& entry : entries) {
        const fs::file_status status = fs::symlink_status(entry, error);
        if (error)
            return false;
        if (fs::is_directory(status) && !EraseFolderContents(entry.string() + "/"))
            return false;
        if (!fs::remove(entry, error) || error)
            return false;
    }
    return true;
}

std::string ExportFolderProblem(const ProjectModel& model, const std::string& folder) {
    const fs::path target = Resolved(folder);
    const fs::path project = Resolved(model.State().ProjectDir);
    if (target == project)
        return folder + ": this is the project's own folder.\r\nExporting into it would delete the project.";
    if (IsWithin(target, project))
        return folder + ": this folder lies inside the project folder " + model.State().ProjectDir +
               ".\r\nEmptying it could delete the project's files.";
    if (IsWithin(project, target))
        return folder + ": this folder holds the project folder " + model.State().ProjectDir +
               ".\r\nEmptying it would delete the project.";
    const ProjectFileList& files = model.State().ProjectFiles;
    for (size_t i = 0; i < files.Size(); ++i)
        if (Exported(model, files[i]) && IsWithin(Resolved(SourcePath(model, files[i])), target))
            return folder + ": this folder holds the project file " + files[i].path +
                   ".\r\nEmptying it would delete the file before it is copied.";
    return {};
}

std::vector<ExportedFile> ExportedFiles(const ProjectModel& model, const std::string& newName, std::string& problem) {
    std::vector<ExportedFile> exported;
    // Compared as the file system will see them; the new project file is a name taken too.
    std::map<std::string, fs::path> taken{{newName + ".dcp", fs::path()}};
    const ProjectFileList& files = model.State().ProjectFiles;
    for (size_t i = 0; i < files.Size(); ++i) {
        const ProjectFileEntry& entry = files[i];
        if (!Exported(model, entry))
            continue;
        ExportedFile file;
        file.source = SourcePath(model, entry);
        file.relative = ProjectFilePath(entry.path, model.State().ProjectDir,
                                        [&model](const std::string& text) { return model.Variables().Expanded(text); });
        if (file.relative.empty() || file.relative[0] == '.' || PathIsAbsolute(file.relative))
            file.relative = PathFileName(file.source);
        std::error_code error;
        if (!fs::is_regular_file(fs::path(file.source), error)) {
            problem = "Can not copy " + file.source + "\r\nThe file does not exist.\r\nAborting";
            return {};
        }
        if (!taken.emplace(PathToFileSystem(file.relative), Resolved(file.source)).second) {
            problem = "Can not copy " + file.source + "\r\nAnother file of the export has the name " + file.relative +
                      ".\r\nAborting";
            return {};
        }
        exported.push_back(std::move(file));
    }
    std::vector<ExportedFile> inputs;
    if (!ConfigurationInputs(model, exported, inputs, problem))
        return {};
    for (ExportedFile& file : inputs) {
        // A header listed in the project, or found twice (beside a source and in an include
        // folder), goes along once.
        const auto [at, added] = taken.emplace(PathToFileSystem(file.relative), Resolved(file.source));
        if (added) {
            exported.push_back(std::move(file));
        } else if (at->second != Resolved(file.source)) {
            problem = "Can not copy " + file.source + "\r\nAnother file of the export has the name " + file.relative +
                      ".\r\nAborting";
            return {};
        }
    }
    return exported;
}

std::vector<std::string> ExportedProjectLines(const ProjectModel& model, ProjectServices& services,
                                              const std::string& newName, const std::vector<ExportedFile>& files) {
    // A copy: the save's settling of values must not reach the open project.
    ProjectConfiguration configuration = model.Configuration();
    ConfigurationSections k = SavedConfigurationSections(model.State(), configuration, services);
    k.name = DefaultConfigurationName;
    k.targetDir = "build\\";
    k.os = "\"\"";
    k.ignored.clear();
    for (std::string& folder : k.path)
        folder = ExportedFolderEntry(model, folder);
    for (std::string& folder : k.includePaths)
        folder = ExportedFolderEntry(model, folder);
    for (std::string& folder : k.libraryPaths)
        folder = ExportedFolderEntry(model, folder);
    for (std::string& entry : k.userVars)
        entry = ExportedDefinitionEntry(entry);
    k.hex = newName + ".hex";
    const bool libraryName = newName.size() >= 3 && StrEqualNoCase(newName.substr(0, 3), "lib");
    k.createLib[1] = (libraryName ? newName : "lib" + newName) + ".a";
    k.binary[0] = newName + ".bin";
    k.quickWatchHistory.clear();
    k.findHistory.clear();
    k.replaceHistory.clear();
    k.trap.reset();
    std::vector<std::string> listed;
    for (const ExportedFile& file : files)
        listed.push_back(EscapeItemText(file.relative));
    return ExportedProjectFileLines(newName, listed, k);
}

bool ExportConfiguration(ProjectModel& model, ProjectServices& services, const std::string& newName,
                         const std::string& folder) {
    PromptIf& prompt = services.prompt;
    const std::string target = PathWithSeparator(folder);
    if (const std::string problem = ExportFolderProblem(model, target); !problem.empty()) {
        Message(prompt, problem);
        return false;
    }
    std::string problem;
    const std::vector<ExportedFile> files = ExportedFiles(model, newName, problem);
    if (!problem.empty()) {
        Message(prompt, problem);
        return false;
    }

    if (!EraseFolderContents(target))
        Message(prompt, "Can't erase all files within directory!");
    CreateFolderPath(target + "build/");
    for (const ExportedFile& file : files) {
        const fs::path destination(PathToFileSystem(target + file.relative));
        std::error_code error;
        fs::create_directories(destination.parent_path(), error);
        if (error || !fs::copy_file(fs::path(file.source), destination, fs::copy_options::none, error) || error) {
            Message(prompt, "Can not copy " + PathFileName(file.source) + "\r\nAborting");
            return false;
        }
    }

    std::string text;
    for (const std::string& line : ExportedProjectLines(model, services, newName, files))
        text += line + "\r\n";
    if (!ReplaceFileContents(PathToFileSystem(target + newName + ".dcp"), text)) {
        Message(prompt, "Cannot write project file");
        return false;
    }
    return true;
}

} // namespace qor

// The open project: publishing its variables, the title, warnings, recent list and file list.
#include "project/ProjectModel.h"

#include "common/Paths.h"
#include "platform/InstallFolderVariables.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// A project named relative to the working folder ("qorlan p.dcp") is held by its full path:
// its folder is "ProjectDir", the base of every path the project file stores, and the recent
// list must find it again from any other working folder.
std::string FromWorkingFolder(const std::string& path) {
    if (path.empty() || PathIsAbsolute(path))
        return path;
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    if (error)
        return path;
    return (working / PathToFileSystem(path)).lexically_normal().generic_string();
}

} // namespace

void ProjectModel::SetInstallFolders(const InstallFolders& folders) {
    for (const auto& [name, value] : InstallFolderVariables(folders))
        variables_.Set(name, value, true);
}

void ProjectModel::SetProjectFile(const std::string& path) {
    state_.ProjectFile = FromWorkingFolder(path);
    state_.ProjectDir = PathDirectory(state_.ProjectFile);
    variables_.Set("ProjectDir", state_.ProjectDir, true);
    // Nothing is known of another file yet.
    state_.ProjectFileKnown = false;
}

void ProjectModel::SetProjectName(const std::string& name) {
    state_.ProjectName = name;
    variables_.Set("ProjectName", name, false);
    if (titleChanged)
        titleChanged(WindowTitle());
}

void ProjectModel::SetCurrentConfigName(const std::string& name) {
    state_.CurrentConfigName = name;
    variables_.Set("CurrentConfig", name, false);
}

void ProjectModel::SetTargetDir(const std::string& folder) {
    config_.TargetDir = folder;
    variables_.Set("TargetDir", folder, true);
}

std::string ProjectModel::WindowTitle() const {
    return state_.ProjectName.empty() ? "Qorlan" : "Qorlan - " + state_.ProjectName;
}

void ProjectModel::ResetConfiguration() {
    qor::ResetConfiguration(config_);
    state_.WarningsSeen.clear();
    state_.SkipNextSave = false;
}

void ProjectModel::NewConfiguration(int32_t familyCode, int32_t chipId) {
    qor::NewConfiguration(config_, state_.ProjectDir, state_.ProjectName, familyCode, chipId);
    variables_.Set("TargetDir", config_.TargetDir, true);
    state_.ProjectValid = false;
}

bool ProjectModel::MarkWarningSeen(const std::string& key) {
    auto& seen = state_.WarningsSeen;
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
        return false;
    seen.push_back(key);
    return true;
}

void ProjectModel::UpdateRecentProjects(SettingsStore& profile) {
    recent_.MoveToTop(state_.ProjectFile);
    recent_.Write(profile);
}

bool ProjectModel::AddFileToProject(const std::string& path, bool ignored, int folder) {
    ProjectFileList& files = state_.ProjectFiles;
    return files.Insert(path, ignored, folder) != files.End();
}

LibraryIndexRequest ProjectModel::LibraryIndexSources() const {
    LibraryIndexRequest request;
    request.libraryFolders = config_.LibraryFolders;
    request.libraries = config_.LibrariesAsRead;
    const std::string& output = config_.LibraryMode != 0 ? config_.LibraryFile : config_.HexFile;
    if (!config_.TargetDir.empty() && !output.empty())
        request.projectIndexFile = PathWithSeparator(config_.TargetDir) + PathBaseName(output) + ".lix";
    return request;
}

void ProjectModel::ReloadLibraryIndex() {
    if (libraryIndex_)
        libraryIndex_->Reload(LibraryIndexSources());
}

} // namespace qor

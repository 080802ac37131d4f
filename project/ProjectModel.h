// The open project as one object: the project-wide state, the current configuration, the
// $(NAME) table and the recent-project list. The frame owns one ProjectModel for the whole run;
// the headless build driver makes its own and runs the same code on it.
//
// The user variables "ProjectDir", "ProjectName", "CurrentConfig" and "TargetDir" follow the
// fields they publish: set those fields through the setters here, not directly.
#pragma once
#include "platform/InstallFolders.h"
#include "platform/SettingsStore.h"
#include "project/ProjectConfiguration.h"
#include "project/ProjectState.h"
#include "project/ProjectTree.h"
#include "project/RecentProjects.h"
#include "project/UserVariables.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

// What the library index is to load again after the project's libraries or output changed.
struct LibraryIndexRequest {
    std::vector<std::string> libraryFolders; // as configured, may hold $(NAME)
    std::vector<std::string> libraries;      // the configuration's libraries as read
    // The index the project's own build wrote: output folder, output base name, ".lix"; empty
    // when the project has no output folder or output file.
    std::string projectIndexFile;
};

// The library index, which lives above the project model. It empties itself, loads the
// standard libraries' indexes and those of the request, and updates the open editors.
class LibraryIndexLoaderIf {
public:
    virtual ~LibraryIndexLoaderIf() = default;
    virtual void Reload(const LibraryIndexRequest& request) = 0;
};

class ProjectModel {
public:
    ProjectModel() = default;
    ProjectModel(const ProjectModel&) = delete;
    ProjectModel& operator=(const ProjectModel&) = delete;

    ProjectState& State() { return state_; }
    const ProjectState& State() const { return state_; }
    ProjectConfiguration& Configuration() { return config_; }
    const ProjectConfiguration& Configuration() const { return config_; }
    UserVariables& Variables() { return variables_; }
    const UserVariables& Variables() const { return variables_; }
    // The folders of the project tree and the folder of each file.
    CProjectTree& Tree() { return tree_; }
    const CProjectTree& Tree() const { return tree_; }
    RecentProjects& Recent() { return recent_; }
    const RecentProjects& Recent() const { return recent_; }

    // Publishes the installation folders as "QorlanDir", "IncDir", "LibDir" and "BinDir".
    void SetInstallFolders(const InstallFolders& folders);

    // The project file and its folder ("ProjectDir"); a relative path is taken from the working
    // folder and held in full.
    void SetProjectFile(const std::string& path);
    // The project's name ("ProjectName") and the window title.
    void SetProjectName(const std::string& name);
    void SetCurrentConfigName(const std::string& name);
    void SetTargetDir(const std::string& folder);

    // "Qorlan", or "Qorlan - name" while the project has a name.
    std::string WindowTitle() const;
    // Called with the new title whenever the project name changes.
    std::function<void(const std::string& title)> titleChanged;

    // The start of every load: the configuration's reset values, no warnings seen yet and the
    // next save allowed again.
    void ResetConfiguration();
    // The settings of a new project on the chip of the current target profile.
    void NewConfiguration(int32_t familyCode, int32_t chipId);

    // True the first time a key is marked since the project was loaded (exact comparison).
    bool MarkWarningSeen(const std::string& key);
    // The loaded project is complete.
    void SetProjectOpen() { state_.ProjectValid = true; }

    // Puts the project file at the top of the recent projects and writes all ten to the profile.
    void UpdateRecentProjects(SettingsStore& profile);

    // Adds the file to the file list; false (nothing changes) when the list holds it already.
    bool AddFileToProject(const std::string& path, bool ignored, int folder);

    void SetLibraryIndexLoader(LibraryIndexLoaderIf* loader) { libraryIndex_ = loader; }
    // What the library index is to load for the current configuration.
    LibraryIndexRequest LibraryIndexSources() const;
    // Hands LibraryIndexSources() to the library index, when one is attached.
    void ReloadLibraryIndex();

private:
    ProjectState state_;
    ProjectConfiguration config_;
    CProjectTree tree_;
    UserVariables variables_;
    RecentProjects recent_;
    LibraryIndexLoaderIf* libraryIndex_ = nullptr;
};

} // namespace qor

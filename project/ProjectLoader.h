// Loading a project file into the open project: the file list and tree, the windows, bookmarks,
// breakpoints and watches of the project, and the current configuration's settings, target
// profile and board. The IDE's frame and the headless build driver both load through here; what
// lies outside the project model comes in as ProjectServices.
//
// A load that fails or is refused leaves SkipNextSave set, so the save that follows (Close saves)
// writes nothing and the file on disk keeps what it held. The current folder is never changed:
// folders are probed by their status.
#pragma once
#include "project/ProjectFileText.h"
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"

#include <string>

namespace qor {

// What LoadProject gives.
namespace LoadResult {
inline constexpr int Failed = 0;
inline constexpr int Loaded = 1;
inline constexpr int Refused = 2; // the user cancelled at the import conflicts, or a chip is unsupported
} // namespace LoadResult

class ProjectLoader {
public:
    ProjectLoader(ProjectModel& model, ProjectServices& services) : model_(model), s_(services) {}

    // Loads the file named by the model's ProjectFile.
    //   keepConfigName: keep the current configuration name instead of the file's (switching);
    //   configOnly: leave the open windows and the bookmarks alone (only settings changed);
    //   skipDebugInfo: do not reload the debug information and the Wyx breakpoints.
    int LoadProject(bool keepConfigName, bool configOnly, bool skipDebugInfo);
    // Why the last load failed or was refused ("the section [MAP] is missing in the
    // configuration ..."), for those who cannot see the message boxes; empty after a load.
    const std::string& Failure() const { return failure_; }

private:
    int Fail(int result, std::string reason);
    // A required section is missing: the load fails without a message box.
    int Missing(const char* keyword, bool inConfiguration);
    bool ReadFileListAndTree();
    void ReadFolders(size_t header, const std::string& first, bool include);
    void ReadMarkers();
    void RestoreWindows();
    void ReadBreakpointsAndWatches();
    void ReadTarget(size_t header);
    void ReadEmbeddedImage(size_t header);
    void ReadMap(size_t header);
    void ReadOptionalSettings();
    void ReadHistories();
    void ReadWyxBreakpoints();

    size_t Section(const char* keyword) const; // in the current configuration
    size_t ProjectSection(const char* keyword) const;
    // The section's first line, or empty when it has none.
    std::string FirstLine(size_t header) const;
    // The lines up to an empty line or the next header.
    std::vector<std::string> ListLines(size_t header) const;
    std::string Absolute(const std::string& text, const std::string& base) const;

    ProjectModel& model_;
    ProjectServices& s_;
    ProjectFileText text_;
    std::string failure_;
};

// Makes the path the project file and loads it as Open does (the file's current configuration,
// windows, debug information). `failure`, when given, receives the loader's Failure().
int OpenProjectFile(ProjectModel& model, ProjectServices& services, const std::string& projectFile,
                    std::string* failure = nullptr);

} // namespace qor

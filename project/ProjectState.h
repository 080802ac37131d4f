// The project-wide state of the open project. The IDE has at most one project open; the frame
// owns this state (through ProjectModel) for the whole run, and the headless build driver uses the
// same record.
//
// Bookmarks, watch expressions, breakpoints, the text histories and the hardware traps that the
// project file also stores are held by their owners (editor tags, debugger, frame) and pass
// through the project file's loader; they are not copied here.
#pragma once
#include "project/ProjectFileList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct ProjectState {
    // Set through ProjectModel::SetProjectFile, which keeps ProjectDir and "ProjectDir" current.
    std::string ProjectFile;
    std::string ProjectDir; // folder of ProjectFile, ending with its separator
    // Set through ProjectModel::SetProjectName (window title and "ProjectName").
    std::string ProjectName;
    bool ProjectOpen = false;  // project commands are enabled only while set
    bool ProjectValid = false; // the loaded project is complete (tree filled, settings applied)
    bool SkipNextSave = false; // a load failed or was refused: the next save writes nothing
    // Set through ProjectModel::SetCurrentConfigName ("CurrentConfig").
    std::string CurrentConfigName;
    std::vector<std::string> ConfigurationNames; // in file order
    // Every line of the project file as last read; the source of the other configurations.
    std::vector<std::string> ProjectLines;
    ProjectFileList ProjectFiles;
    std::vector<std::string> WindowList;   // one [WINDOWS] line per open document
    std::vector<std::string> WarningsSeen; // once-per-project warnings already shown
    // The project file as the last load read it or the last save wrote it, so that a save never
    // writes over a file changed outside (a version-control update, another editor) unasked.
    // Not known for a project that was never read or written.
    bool ProjectFileKnown = false;
    int64_t ProjectFileTimeNs = 0;
    uint64_t ProjectFileSize = 0;
};

} // namespace qor

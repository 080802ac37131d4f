// Files dropped on the project tab of the build pane: which of them the project can take (by
// extension), which it holds already and which it cannot use; one message names all three
// lists, and on Yes the new ones join the project, which is then saved.
#pragma once
#include "platform/Prompt.h"
#include "shell/services/MainFrameServices.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

struct DroppedFileLists {
    std::vector<std::string> newFiles;
    std::vector<std::string> inProject;
    std::vector<std::string> unsupported;
    bool boardDefinitions = false; // a ".BDL" file is among the supported ones
};

// Sorts the paths in drop order. A file name without "." is passed over.
DroppedFileLists SortDroppedFiles(const std::vector<std::string>& paths,
                                  const std::function<bool(const std::string&)>& isProjectFile);

// The three lists as blocks separated by an empty line, each path relative to the project
// folder; a list names at most 8 paths, then "   ...".
std::string DroppedFilesMessage(const DroppedFileLists& lists, const std::string& projectFolder);

// The whole drop: the question (or, without new files, the notice) and on Yes the files added
// under the selected folder, the board list reread when a board-definitions file came, the image
// marked stale and deleted, and the project saved.
void DropFilesOnProject(const std::vector<std::string>& paths, FrameProjectIf& project, PromptIf& prompt,
                        const std::function<void()>& loadBoardDefinitions);

} // namespace qor

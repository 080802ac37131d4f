/*
 * Answers project requests with a status line text and opens nothing. For a stand-alone assembler
 * program it splits the path into name and folder, which are set and cleared together.
 */
#include "shell/MainFrameProjectStandIn.h"

#include "common/Paths.h"

namespace qor {

void MainFrameProjectStandIn::OpenProject(const std::string& path) {
    prompt_.SetStatusText("Cannot open project " + path + ": projects are not supported yet");
}

int MainFrameProjectStandIn::LoadProject(const std::string& projectFile) {
    OpenProject(projectFile);
    // OpenRecentProject removes an entry on results other than 1 and 2, so 2 keeps it.
    return 2;
}

void MainFrameProjectStandIn::AddFileToProject(const std::string& path) {
    prompt_.SetStatusText("Cannot add " + path + ": projects are not supported yet");
}

void MainFrameProjectStandIn::OpenAssemblerProject(const std::string& path) {
    programName_ = PathBaseName(path);
    programFolder_ = PathDirectory(path);
}

void MainFrameProjectStandIn::CloseAssemblerProject() {
    programName_.clear();
    programFolder_.clear();
}

} // namespace qor

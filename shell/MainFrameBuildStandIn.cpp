/*
 * Refuses both kinds of build request on the status line; a project build also returns false to
 * its caller.
 */
#include "shell/MainFrameBuildStandIn.h"

namespace qor {

bool MainFrameBuildStandIn::BuildProject(bool) {
    prompt_.SetStatusText("Cannot build: building is not supported yet");
    return false;
}

void MainFrameBuildStandIn::BuildSingleFile(const std::string& path) {
    prompt_.SetStatusText("Cannot build " + path + ": building is not supported yet");
}

} // namespace qor

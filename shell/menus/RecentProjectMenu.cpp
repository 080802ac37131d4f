// The recent-project entries of the Project menu.
#include "shell/menus/RecentProjectMenu.h"

#include "common/Paths.h"

namespace qor {

size_t RecentProjectIndexOfCommand(CommandId id) {
    // The ids are not consecutive (entry 4 is 32830, entry 5 is 32883), so the index comes from a
    // search, not a subtraction.
    for (size_t i = 0; i < RecentProjects::Count; ++i)
        if (RecentProjectCommandIds[i] == id)
            return i;
    return RecentProjects::Count;
}

std::string RecentProjectMenuText(const RecentProjects& recent, size_t index) {
    const std::string& path = recent.Entry(index);
    return std::to_string(index + 1) + " " + PathFileName(path) + " (" + PathDirectory(path) + ")";
}

void OpenRecentProject(RecentProjects& recent, size_t index, FrameProjectIf& frame, BuildServiceIf& build) {
    // A copy, so the path stays valid even if the calls below change the list.
    std::string path = recent.Entry(index);
    if (path.empty())
        return;
    frame.CloseProject();
    frame.CloseAssemblerProject();
    // StartTarget toggles: it stops a running session but would start one if none were active,
    // hence the test.
    if (build.DebugSessionActive())
        build.StartTarget(0);
    frame.ClearBuildCurrent();
    frame.ShowBuildPane();
    int result = frame.LoadProject(path);
    if (result == 1)
        return;
    frame.CloseProject();
    if (result != 2)
        recent.Remove(index);
}

} // namespace qor

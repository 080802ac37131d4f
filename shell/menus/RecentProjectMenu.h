// The recent-project entries of the Project menu: their command ids, their menu texts and the
// opening of one of them.
#pragma once
#include "platform/CommandRouter.h"
#include "project/RecentProjects.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/MainFrameServices.h"

#include <array>
#include <string>

namespace qor {

// The command ids of entries 0 to 9.
inline constexpr std::array<CommandId, RecentProjects::Count> RecentProjectCommandIds = {
    32825, 32827, 32828, 32829, 32830, 32883, 32859, 32884, 32881, 32882};

// The entry index of a command id, or RecentProjects::Count when the id is none of them.
size_t RecentProjectIndexOfCommand(CommandId id);

// "3 name.dcp (/folder/)" for entry 2.
std::string RecentProjectMenuText(const RecentProjects& recent, size_t index);

// Opens recent project i: closes what is open, loads the project and drops the entry when the
// load fails (a refused import conflict only closes the project again).
void OpenRecentProject(RecentProjects& recent, size_t index, FrameProjectIf& frame, BuildServiceIf& build);

} // namespace qor

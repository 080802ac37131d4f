// The installation folders as the IDE publishes them: the user variables "QorlanDir", "IncDir",
// "LibDir" and "BinDir". A folder below the root is written as "$(QorlanDir)" and the rest, so
// that stored paths keep working when the installation moves; no value keeps its final '/'.
#pragma once
#include "platform/InstallFolders.h"

#include <string>
#include <utility>
#include <vector>

namespace qor {

// In the order they are set: QorlanDir first, then IncDir, LibDir, BinDir.
std::vector<std::pair<std::string, std::string>> InstallFolderVariables(const InstallFolders& folders);

} // namespace qor

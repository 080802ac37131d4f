// Filling the per-file message store (the editor's annotations) from the build log's lines.
#pragma once
#include "common/FileLineMessages.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Empties the store and adds every diagnostic of the lines ("!E", "!X", "!W", "!W<level>",
// "!I" followed by a blank and "path(line)") under its path made relative to the project
// folder, with its kind and the line (path rewritten) as the text.
void CollectBuildMessages(const std::vector<std::string>& lines, std::string_view projectFolder,
                          FileLineMessages& store);

} // namespace qor

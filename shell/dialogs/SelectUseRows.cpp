/*
 * Keeps the uses that name a referring file, each with its index in the full list, because row
 * numbers shift once a use is skipped.
 */
#include "shell/dialogs/SelectUseRows.h"

#include "common/Paths.h"

namespace qor {

std::vector<SelectUseRow> SelectUseRows(const std::vector<SourceUse>& uses, const std::string& projectFolder) {
    std::vector<SelectUseRow> rows;
    for (size_t i = 0; i < uses.size(); ++i)
        if (uses[i].referringFile)
            rows.push_back({uses[i].module, PathJoin(projectFolder, *uses[i].referringFile), i});
    return rows;
}

} // namespace qor

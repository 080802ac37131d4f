// The build log's diagnostics by file and line.
#include "buildsys/BuildMessageStore.h"

#include "common/Numbers.h"
#include "common/Paths.h"

#include <cstdint>

namespace qor {
void CollectBuildMessages(const std::vector<std::string>& lines, std::string_view projectFolder,
                          FileLineMessages& store) {
    store.Clear();
    for (const std::string& line : lines) {
        const size_t blank = line.find(' ');
        const size_t open = line.find('(');
        const size_t close = line.find(')');
        if (blank == std::string::npos || blank < 1 || open == std::string::npos || close == std::string::npos ||
            !(blank < open && open < close))
            continue;
        const std::string path = PathMakeRelative(line.substr(blank + 1, open - blank - 1), projectFolder);
        const std::string text = line.substr(0, blank + 1) + path + line.substr(open);
        const bool markThenBlank = line.size() > 2 && line[2] == ' ';
        const bool leveledWarning = line.size() > 3 && line[1] == 'W' && line[3] == ' ';
        // Progress lines can get this far too, since their time suffix has brackets; the mark
        // sorts them out.
        if (line[0] != '!' || !(markThenBlank || leveledWarning))
            continue;
        store.Add(path, LeadingDecimalClamped(std::string_view(line).substr(open + 1, close - open - 1)), line[1],
                  text);
    }
}

} // namespace qor

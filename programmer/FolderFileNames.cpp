/*
 * Lists one folder without descending into subfolders and returns bare names in a fixed order.
 * Errors go to codes, so a folder that can't be opened gives an empty list, and a listing that
 * breaks off keeps the names found so far.
 */
#include "programmer/FolderFileNames.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <filesystem>

namespace qor {

std::vector<std::string> FolderFileNames(const std::string& folder, std::string_view extension) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PathToFileSystem(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (HasSuffixNoCase(name, extension) && it->is_regular_file(typeError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = StrCompareNoCase(a, b);
        // Names equal but for case, such as "A" and "a", fall back to byte order.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace qor

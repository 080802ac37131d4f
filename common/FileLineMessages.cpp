// Collecting build messages per file and line in line order.
#include "common/FileLineMessages.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

void FileLineMessages::Add(std::string_view fileName, int32_t line, char kind, std::string_view text) {
    auto file =
        std::find_if(files_.begin(), files_.end(), [&](const FileEntry& entry) { return entry.name == fileName; });
    if (file == files_.end()) {
        files_.push_back({std::string(fileName), {}});
        file = files_.end() - 1;
    }
    std::vector<LineEntry>& lines = file->lines;
    auto at = std::upper_bound(lines.begin(), lines.end(), line,
                               [](int32_t wanted, const LineEntry& entry) { return wanted < entry.line; });
    if (at != lines.begin() && (at - 1)->line == line) {
        LineEntry& same = *(at - 1);
        same.text += '\n';
        same.text += text;
        if (kind == 'E')
            same.kind = 'E'; // an error outranks other kinds
        return;
    }
    lines.insert(at, {line, kind, std::string(text)});
}

const std::vector<FileLineMessages::LineEntry>* FileLineMessages::FindFile(std::string_view fileName) const {
    for (const FileEntry& file : files_) {
        if (file.name == fileName)
            return &file.lines;
    }
    // This pass starts only when no exact name was found, so a case variant added earlier cannot
    // win over the exact entry.
    for (const FileEntry& file : files_) {
        if (StrEqualNoCase(file.name, fileName) && IsSameFile(file.name, fileName))
            return &file.lines;
    }
    return nullptr;
}

} // namespace qor

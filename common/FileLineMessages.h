// Build messages grouped by file and by line, for the editor's annotations: per file, one entry
// per line in ascending line order; a second message on a line is added to the first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class FileLineMessages {
public:
    struct LineEntry {
        int32_t line = 0;
        char kind = 0; // 'E' error, 'W' warning, or another kind
        std::string text;
    };

    // Files are kept under their names as given: names that differ in case are two entries.
    void Add(std::string_view fileName, int32_t line, char kind, std::string_view text);
    // The lines of the file: the entry of that exact name, else one whose name differs only in
    // case and that is the same file on disk; null when there is none.
    const std::vector<LineEntry>* FindFile(std::string_view fileName) const;
    void Clear() { files_.clear(); }
    size_t FileCount() const { return files_.size(); }

private:
    struct FileEntry {
        std::string name;
        std::vector<LineEntry> lines;
    };
    std::vector<FileEntry> files_;
};

} // namespace qor

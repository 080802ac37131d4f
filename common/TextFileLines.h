// A read-only line index over one file: the whole file in one buffer and a view per line.
// Lines end at LF, CR LF or a lone CR (CRs before an LF go with it); a file that ends with a
// line end has an empty last line. Each line is also zero-terminated inside the buffer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TextFileLines {
public:
    TextFileLines() = default;
    explicit TextFileLines(const std::string& path) { Load(path); }
    // The lines point into the buffer, which must not move.
    TextFileLines(const TextFileLines&) = delete;
    TextFileLines& operator=(const TextFileLines&) = delete;

    bool Load(const std::string& path) { return ReadWholeFile(path); }
    // True when the whole file was read; the lines of what was read are there either way.
    bool ReadWholeFile(const std::string& path);
    void Clear();

    const std::vector<std::string_view>& Lines() const { return lines_; }
    size_t Count() const { return lines_.size(); }
    std::string_view operator[](size_t index) const { return lines_[index]; }
    // The file's size in bytes.
    uint64_t Size() const { return size_; }

private:
    std::string buffer_;
    std::vector<std::string_view> lines_;
    uint64_t size_ = 0;
};

} // namespace qor

// Files embedded with $EMBED, read once per assembly and kept sorted by name. Each buffer is
// the file rounded up to whole 16-bit words, the pad byte zero.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct EmbeddedFile {
    std::string name;
    std::vector<uint8_t> data; // length rounded up to an even number of bytes
    size_t length = 0;         // bytes of the file
};

class EmbeddedFileList {
public:
    // A file larger than the whole Kyv address space (0x80000 words) can never be embedded.
    static constexpr size_t MaxBytes = 0x80000 * 2;

    // Reads the whole file at path under the name; null when the file is empty, larger than
    // MaxBytes or unreadable, or the name is already present.
    const EmbeddedFile* Add(std::string_view name, const std::string& path);
    const EmbeddedFile* Find(std::string_view name) const;
    void Clear() { files_.clear(); }
    size_t Count() const { return files_.size(); }
    // In ascending byte order of the names.
    const std::map<std::string, EmbeddedFile, std::less<>>& Files() const { return files_; }

private:
    std::map<std::string, EmbeddedFile, std::less<>> files_;
};

} // namespace qor

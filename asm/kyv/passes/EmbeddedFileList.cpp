// Embedded-file list. std::string orders by unsigned byte values, as the names must be.
#include "asm/kyv/passes/EmbeddedFileList.h"

#include <fstream>

namespace qor {

// The returned pointer stays valid while more files are added, since map nodes do not move; Clear
// ends it.
const EmbeddedFile* EmbeddedFileList::Add(std::string_view name, const std::string& path) {
    if (files_.find(name) != files_.end())
        return nullptr;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, which the first test catches before the cast could turn it into a
    // huge size.
    if (size <= 0 || static_cast<uint64_t>(size) > MaxBytes)
        return nullptr;
    EmbeddedFile file;
    file.name.assign(name);
    file.length = static_cast<size_t>(size);
    // Five bytes get a buffer of six, the last staying zero because only size bytes are read.
    file.data.assign(file.length + (file.length & 1), 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file.data.data()), size))
        return nullptr;
    auto [it, inserted] = files_.emplace(file.name, std::move(file));
    return &it->second;
}

const EmbeddedFile* EmbeddedFileList::Find(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

} // namespace qor

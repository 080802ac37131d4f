// A regular file mapped read-only into memory for a scan over its bytes (the Help menu reads the
// titles of every PDF in the documentation folder without copying them). The mapping ends with
// the object.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the path is no regular file, is empty, or cannot be opened or mapped.
    bool Open(const std::string& path);
    void Close();
    std::string_view Bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace qor

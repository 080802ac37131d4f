// The file operations behind saving a source document: writing the editor's bytes, the file's
// modification time and whether the file is write-protected. The documents go through this seam
// so that tests can make a save fail (or a file read-only) even where they run as root, who may
// write every file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class SourceFilesIf {
public:
    virtual ~SourceFilesIf() = default;
    // Replaces the file's contents; false (the old file left as it was) on any failure.
    virtual bool Write(const std::string& path, std::string_view bytes) = 0;
    // The file's modification time (seconds since 1970); false when there is no such file.
    virtual bool ModifiedTime(const std::string& path, int64_t& time) = 0;
    // True when the file exists and this user may not write it.
    virtual bool IsWriteProtected(const std::string& path) = 0;
};

// The real file system: writes go through a temporary file and a rename (links are written
// through to their target, permission bits kept).
class DiskSourceFiles : public SourceFilesIf {
public:
    bool Write(const std::string& path, std::string_view bytes) override;
    bool ModifiedTime(const std::string& path, int64_t& time) override;
    bool IsWriteProtected(const std::string& path) override;
};

} // namespace qor

/*
 * Passes writes and file times on to the common file helpers and asks the system directly about
 * write permission.
 */
#include "shell/documents/SourceFiles.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "shell/documents/MainFrameModifiedCheck.h"

#include <unistd.h>

namespace qor {

bool DiskSourceFiles::Write(const std::string& path, std::string_view bytes) {
    return ReplaceFileContents(path, bytes);
}

bool DiskSourceFiles::ModifiedTime(const std::string& path, int64_t& time) {
    return ReadFileTime(path, time);
}

bool DiskSourceFiles::IsWriteProtected(const std::string& path) {
    const std::string file = PathToFileSystem(path);
    // W_OK also fails for a missing file, so existence is tested first to keep a new file from
    // counting as protected.
    return ::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0;
}

} // namespace qor

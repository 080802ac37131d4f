/*
 * Deletes one path and discards the outcome.
 */
#include "common/RemoveFile.h"

#include "common/Paths.h"

#include <filesystem>
#include <system_error>

namespace qor {

void RemoveFileIfPresent(std::string_view path) {
    std::error_code ignored;
    // With an error_code argument, a file-system failure does not throw filesystem_error.
    std::filesystem::remove(PathToFileSystem(path), ignored);
}

} // namespace qor

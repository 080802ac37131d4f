// Whole-file reads of the link's inputs. A file is known by its device and inode, so that the
// same file named twice (another spelling, a link) is loaded once.
#include "linker/FileNames.h"

#include "common/BoundedFileRead.h"
#include "common/Paths.h"

#include <limits>

namespace qor::kyvbind {

namespace {

std::string IdentityOf(const FileStatus& status) {
    return std::to_string(static_cast<unsigned long long>(status.device)) + ":" +
           std::to_string(static_cast<unsigned long long>(status.inode));
}

} // namespace

std::optional<std::string> FileIdentity(const std::string& fileSystemPath) {
    FileStatus status;
    if (!GetFileStatus(fileSystemPath, status))
        return std::nullopt;
    return IdentityOf(status);
}

std::optional<InputFile> ReadInputFile(std::string_view name) {
    const std::string path = ResolveExistingPath(name);
    FileStatus status;
    if (path.empty() || !GetFileStatus(path, status) || status.kind != FileStatus::Kind::File)
        return std::nullopt;
    InputFile file;
    std::string error;
    if (!ReadWholeFile(path, std::numeric_limits<size_t>::max(), file.bytes, error))
        return std::nullopt;
    file.path = path;
    file.identity = IdentityOf(status);
    file.writeTime = status.modifiedTime;
    file.size = static_cast<uint64_t>(file.bytes.size());
    return file;
}

} // namespace qor::kyvbind

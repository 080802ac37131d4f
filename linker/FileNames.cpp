// Whole-file reads of the link's inputs. A file is known by its device and inode, so that the
// same file named twice (another spelling, a link) is loaded once.
#include "linker/FileNames.h"

#include "common/Paths.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace qor::kyvbind {

namespace {

std::string IdentityOf(const struct stat& info) {
    return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(info.st_ino));
}

} // namespace

std::optional<std::string> FileIdentity(const std::string& fileSystemPath) {
    struct stat info {};
    if (::stat(fileSystemPath.c_str(), &info) != 0)
        return std::nullopt;
    return IdentityOf(info);
}

std::optional<InputFile> ReadInputFile(std::string_view name) {
    const std::string path = ResolveExistingPath(name);
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    InputFile file;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    file.path = path;
    file.identity = IdentityOf(info);
    file.writeTime = static_cast<int64_t>(info.st_mtime);
    file.size = static_cast<uint64_t>(file.bytes.size());
    return file;
}

} // namespace qor::kyvbind

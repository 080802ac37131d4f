// mkdtemp picks the unique name and makes the folder in one step, so no other process can
// have made it (or a link by its name) first.
#include "buildsys/BuildScratchFolder.h"

#include "common/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qor {

bool BuildScratchFolder::Create(const std::string& parent, const std::string& prefix, std::string& error) {
    Remove();
    std::string folder = PathToFileSystem(parent);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string pattern = folder + "." + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        error = "Cannot create a folder in " + folder + ": " + std::strerror(errno);
        return false;
    }
    path_ = pattern + "/";
    return true;
}

void BuildScratchFolder::Remove() {
    if (path_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

} // namespace qor

/*
 * Asks std::filesystem for sub-folders and new folders through error codes instead of exceptions,
 * and picks the chooser's default roots.
 */
#include "shell/dialogs/FolderLister.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qor {

std::optional<std::vector<std::string>> FileSystemFolderLister::SubFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (; it != end; it.increment(error)) {
        if (error)
            return std::nullopt;
        // A code of its own: an entry whose kind cannot be read is left out and the listing goes
        // on.
        std::error_code kindError;
        if (it->is_directory(kindError))
            names.push_back(it->path().filename().string());
    }
    return names;
}

bool FileSystemFolderLister::CreateFolder(const std::string& path) {
    std::error_code error;
    // create_directory also returns false, without an error, for a folder that already exists.
    return std::filesystem::create_directory(path, error) && !error;
}

std::vector<std::string> DefaultFolderRoots() {
    std::vector<std::string> roots{"/"};
    const char* home = std::getenv("HOME");
    // A home of "/" would list the first root twice.
    if (home && home[0] == '/' && std::string(home) != "/")
        roots.emplace_back(home);
    return roots;
}

} // namespace qor

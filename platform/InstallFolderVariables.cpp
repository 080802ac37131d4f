// Publishing the installation folders as user variables.
#include "platform/InstallFolderVariables.h"

namespace qor {

namespace {

std::string WithoutFinalSlash(std::string folder) {
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The folder with the root replaced by a reference, when it lies below the root.
std::string BelowRoot(const std::string& folder, const std::string& root) {
    if (root.empty() || folder.size() < root.size() || folder.compare(0, root.size(), root) != 0)
        return folder;
    return "$(QorlanDir)/" + folder.substr(root.size());
}

} // namespace

std::vector<std::pair<std::string, std::string>> InstallFolderVariables(const InstallFolders& folders) {
    const std::string& root = folders.root;
    return {
        {"QorlanDir", WithoutFinalSlash(root)},
        {"IncDir", WithoutFinalSlash(BelowRoot(folders.include, root))},
        {"LibDir", WithoutFinalSlash(BelowRoot(folders.lib, root))},
        {"BinDir", WithoutFinalSlash(BelowRoot(folders.bin, root))},
    };
}

} // namespace qor

// What the folder chooser asks of the file system: the sub-folders of a folder and a new
// folder. The chooser reads folders through this seam only, so that tests can give it any tree
// and no answer ever depends on (or changes) the process's current folder.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qor {

class FolderListerIf {
public:
    virtual ~FolderListerIf() = default;
    // The names of the folder's sub-folders ("." and ".." never among them), in any order; none
    // when the folder cannot be read.
    virtual std::optional<std::vector<std::string>> SubFolders(const std::string& folder) = 0;
    virtual bool CreateFolder(const std::string& path) = 0;
};

class FileSystemFolderLister : public FolderListerIf {
public:
    std::optional<std::vector<std::string>> SubFolders(const std::string& folder) override;
    bool CreateFolder(const std::string& path) override;
};

// The places the chooser starts its trees at, in place of drives: "/" and the home folder.
std::vector<std::string> DefaultFolderRoots();

} // namespace qor

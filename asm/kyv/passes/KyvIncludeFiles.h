// The include files one Kyv assembly has found, each under the folder of the file that includes
// it and the name as the statement wrote it. The files of a build do not change while it
// assembles, so a file included again (a guarded header met at every other line) is neither
// searched for nor looked at again: it costs one hashed look-up. A file is found where the
// build environment's look-up finds it (beside the including file, the project folder, the
// include paths; a name that differs only in case still finds its file), else in the main
// source's folder, and read once per build through the build's read cache.
#pragma once
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "platform/FolderListings.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qor {

class BuildEnvironment;

class KyvIncludeFiles {
public:
    struct Found {
        std::string path; // as the file system spells it
        const SequentialReadCache::CachedFile* file = nullptr;
    };

    KyvIncludeFiles(const BuildEnvironment& environment, SequentialReadCache& readCache);

    // The file the name (quotes and parentheses removed) names when read from a file in the
    // current folder; null when it is found nowhere (which is not remembered: a missing include
    // stops the assembly).
    const Found* Find(const std::string& name, std::string_view currentFolder, const std::string& sourceFolder);

private:
    bool Search(const std::string& name, std::string_view currentFolder, const std::string& sourceFolder, Found& found);
    // The search through the folders' listings, for a plain name: true when it settles where the
    // file is (found.file set) or that it is in none of the folders (found.file null); false
    // when a folder cannot tell (a name there in another case, a folder that cannot be read, a
    // link), and then the look-up of each file decides.
    bool SearchListings(const std::string& name, std::string_view currentFolder, Found& found);

    const BuildEnvironment& environment_;
    SequentialReadCache& readCache_;
    // Made at the first include: the environment does not change while it assembles.
    std::unique_ptr<IncludeSearch> search_;
    // The folders searched, each read once (once per build where the build keeps them): a
    // file found only in an include path costs no look-ups in the folders before it.
    FolderListings listings_;
    // By the current folder, a zero byte and the name.
    std::unordered_map<std::string, Found> found_;
};

} // namespace qor

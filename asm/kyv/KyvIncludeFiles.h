// The include files one Kyv assembly has found, each under the folder of the file that includes
// it and the name as the statement wrote it. The files of a build do not change while it
// assembles, so a file included again (a guarded header met at every other line) is neither
// searched for nor looked at again: it costs one hashed look-up. A file is found where the
// build environment's look-up finds it (beside the including file, the project folder, the
// include paths; a name that differs only in case still finds its file), else in the main
// source's folder, and read once per build through the build's read cache.
#pragma once
#include "common/SequentialFiles.h"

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
    bool Search(const std::string& name, std::string_view currentFolder, const std::string& sourceFolder,
                Found& found) const;

    const BuildEnvironment& environment_;
    SequentialReadCache& readCache_;
    // By the current folder, a zero byte and the name.
    std::unordered_map<std::string, Found> found_;
};

} // namespace qor

// Whether an object file is older than its source or anything the source includes or embeds.
// Include and embed lines of C and assembler sources are followed recursively; only file times
// are compared, nothing is preprocessed or hashed. Each line is recognised by a prefix test in
// its first column, so one pass over a file finds all of them.
#pragma once
#include "build/FileTimeCache.h"
#include "common/Paths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Where the names of include lines are looked for besides the source's own folder.
struct DependencySearch {
    std::vector<std::string> includeFolders; // the build's include folders, absolute, in order
    std::string installIncludeFolder;        // the installation's include folder, ending with '/'
    PathContext context;                     // user variables; relative paths start at its project folder
};

// The last-write time of a file in nanoseconds; false when there is no such file (a relative
// path is taken from the context's project folder, a name that differs only in case is found).
bool FileTimeOf(const std::string& path, const PathContext& context, int64_t& time);

// True when the object (written at `objectTime`) must be rebuilt. `folder` is the top-level
// source's folder for the whole recursion: nested names are looked up there and in the include
// folders, not beside the file that names them. Each reason found is appended to `reasons`
// when given.
bool ScanDependencies(FileTimeCache& cache, const DependencySearch& search, const std::string& folder,
                      const std::string& path, int64_t objectTime, std::vector<std::string>* reasons);

} // namespace qor

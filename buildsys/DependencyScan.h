// Whether an object file is older than its source or anything the source includes or embeds.
// Include and embed lines of C and assembler sources are followed recursively; only file times
// are compared, nothing is preprocessed or hashed. Each line is recognised by a prefix test at
// its start, so one pass over a file finds all of them. A name is looked for where the tool that
// reads the line looks for it, in the same order (the C preprocessor and the assemblers look
// beside the including file first): a header found elsewhere would leave the one really used
// untracked.
#pragma once
#include "buildsys/FileTimeCache.h"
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

// The file-system path of a path as the project names it: a relative one from the context's
// project folder.
std::string FileSystemPathFrom(const std::string& path, const PathContext& context);

// The last-write time of a file in nanoseconds; false when there is no such file (a relative
// path is taken from the context's project folder, a name that differs only in case is found).
bool FileTimeOf(const std::string& path, const PathContext& context, int64_t& time);

// True when the object (written at `objectTime`) must be rebuilt; always when the source itself
// is gone. `folder` is the top-level source's folder, where the assembler looks last for a name
// found nowhere else. Each reason found is appended to `reasons` when given.
bool ScanDependencies(FileTimeCache& cache, const DependencySearch& search, const std::string& folder,
                      const std::string& path, int64_t objectTime, std::vector<std::string>* reasons);

// FileTimeOf through the statuses the cache holds for this build.
bool CachedFileTimeOf(FileTimeCache& cache, const std::string& path, const PathContext& context, int64_t& time);

// What a build of a source reads, by the scan: the source (first, as given) and every file its
// include lines name, with their times, and the folders where a new file would change what a
// line names.
struct SourceDependencies {
    struct File {
        std::string path;
        int64_t time = 0;
    };
    std::vector<File> files;
    std::vector<std::string> folders; // file-system paths ending with '/'
};

// The dependencies of a source that ScanDependencies has scanned to the end with this cache;
// false when the cache holds no complete scan of it (the scan stopped at a reason to rebuild,
// or an include cycle).
bool CollectDependencies(const FileTimeCache& cache, const std::string& folder, const std::string& path,
                         SourceDependencies& dependencies);

} // namespace qor

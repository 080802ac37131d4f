/*
 * Looks up trace.h in the include folders and tells the old form by its opening bytes; one entry
 * point reports the path, the other rewrites the file. Both use the same test, so they agree on
 * what is old, and a second rewrite does nothing because "//#define" no longer matches.
 */
#include "buildsys/TraceHeader.h"

#include "buildsys/BuildLog.h"
#include "common/BoundedFileRead.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"

#include <string_view>

namespace qor {

namespace {

// A header is small; anything larger is not the trace header this is about.
constexpr size_t MaxTraceHeaderBytes = 1 << 20;

bool ReadOldTraceHeader(const std::vector<std::string>& includeFolders, std::string& path, std::string& contents) {
    // Goes in as the bare name and comes back as the path found.
    path = "trace.h";
    std::string error;
    if (!FindFileInDirectories(includeFolders, path) || !ReadWholeFile(path, MaxTraceHeaderBytes, contents, error))
        return false;
    const std::string_view text(contents);
    // Matches at the very first byte, so a leading blank or comment makes the header count as
    // current.
    return text.starts_with("#define") || text.starts_with("#undef");
}

} // namespace

std::string FindOldTraceHeader(const std::vector<std::string>& includeFolders) {
    std::string path, contents;
    return ReadOldTraceHeader(includeFolders, path, contents) ? path : std::string();
}

void FixTraceHeader(const std::vector<std::string>& includeFolders, BuildLog& log) {
    std::string path, contents;
    if (!ReadOldTraceHeader(includeFolders, path, contents))
        return;
    if (!ReplaceFileContents(path, "//" + contents))
        log.AppendBuildLine("!W " + path + "(1): cannot comment out the old first line of trace.h");
}

} // namespace qor

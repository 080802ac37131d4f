// Find in Files over a project: which files are searched (the project's files in list order,
// the include folders' "*.h" files in name order), the search itself with its heading, one line
// per hit "path(line): text" relative to the project folder and the summary line, and where a
// hit line leads.
#pragma once
#include "platform/MonotonicClock.h"

#include <optional>
#include <string>
#include <vector>

namespace qor {

class ProjectFileList;

struct ProjectSearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool projectFiles = true;
    bool includeFolders = false;
    bool skipIgnored = false;
};

// What the Find in Files dialog asks for.
struct ProjectSearchRequest {
    std::string text;
    ProjectSearchOptions options;
};

// The files to search: the project's entries (without the ignored ones when asked), then each
// include folder's "*.h" files (folders expanded and absolute, as the configuration gives them).
std::vector<std::string> ProjectSearchFiles(const ProjectFileList& files,
                                            const std::vector<std::string>& includeFolders,
                                            const ProjectSearchOptions& options);

struct ProjectSearchResult {
    std::vector<std::string> lines; // heading, hits, summary
    int hits = 0;
    // The search refused the pattern (a regular expression that does not compile): why.
    std::string error;
};

// Nothing (no lines) for an empty text or file list. Unreadable files are skipped and not
// counted.
ProjectSearchResult SearchProjectFiles(const std::string& text, const std::vector<std::string>& files, bool matchCase,
                                       bool wholeWord, const std::string& projectFolder, const ClockIf& clock);

// "N occurence[s] found in F of S files in X.Y Seconds".
std::string FindSummaryLine(int hits, int filesWithHits, int filesSearched, uint64_t elapsedMilliseconds);

struct FindResultLocation {
    std::string path; // absolute
    int line = 0;     // 1-based
};

// The place a result line names; none for the heading and the summary.
std::optional<FindResultLocation> FindResultPlace(const std::string& line, const std::string& projectFolder);

} // namespace qor

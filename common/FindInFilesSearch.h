// Find in Files: the search that the build pane's and the output pane's Find in Files run over
// the lines of each file they chose. A text written between slashes ("/ab+/") is a regular
// expression; anything else is searched as plain text, ignoring case unless asked not to. Every
// line with a match gives one result line "name(line): text", the line shown as it is in the
// file; the three counters feed the pane's summary line.
#pragma once
#include "common/RegExp.h"
#include "common/RegExpResult.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class FindInFilesSearch {
public:
    // The result list belongs to the caller and must outlive the search.
    explicit FindInFilesSearch(std::vector<std::string>& results) : results_(results) {}

    // Empties the result list and puts the "Searching for ..." line into it. False when the text
    // looks like a regular expression that does not compile; `errorText` then says why.
    bool Begin(std::string_view text, bool matchCase, bool wholeWord, std::string& errorText);

    // Searches the lines of one file from `firstLine` on (counting them from 1 all the same) and
    // appends one result per line with a match.
    void SearchFile(std::span<const std::string> lines, std::string_view displayName, size_t firstLine = 0);

    bool RegularExpression() const { return regularExpression_; }
    bool CompileError() const { return compileError_; }
    int FilesSearched() const { return filesSearched_; }
    int FilesWithHits() const { return filesWithHits_; }
    int HitLines() const { return hitLines_; }

    // The characters that end a word for whole-word matching.
    static bool IsWordDelimiter(char c);

private:
    bool LineMatches(const std::string& line);
    // The first match at or after `from`, as [start, end); false when there is none.
    bool NextMatch(const std::string& searched, size_t from, size_t& start, size_t& end);

    std::vector<std::string>& results_;
    std::string text_;
    bool matchCase_ = false;
    bool wholeWord_ = false;
    bool regularExpression_ = false;
    bool compileError_ = false;
    RegExp expression_;
    RegExpResult match_;
    std::string upperLine_;
    int filesSearched_ = 0;
    int filesWithHits_ = 0;
    int hitLines_ = 0;
};

} // namespace qor

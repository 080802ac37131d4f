// Find in Files over line arrays; see FindInFilesSearch.h.
#include "common/FindInFilesSearch.h"

#include "common/TextHelpers.h"

#include <cstring>

namespace qor {

namespace {
constexpr std::string_view InvalidExpressionText = "Invalid Regular Expression:\r\n";
}

bool FindInFilesSearch::IsWordDelimiter(char c) {
    // Underscore, quotes, colon and '#' are not in the list and so count as part of a word: a
    // whole-word search for "foo" does not find it in "foo_bar".
    static constexpr std::string_view delimiters = "\t,=+-*/<>;.()&|^ []{}?!%~\\\r\n";
    return delimiters.find(c) != std::string_view::npos;
}

bool FindInFilesSearch::Begin(std::string_view text, bool matchCase, bool wholeWord, std::string& errorText) {
    results_.clear();
    text_ = std::string(text);
    matchCase_ = matchCase;
    wholeWord_ = wholeWord;
    regularExpression_ = false;
    compileError_ = false;
    filesSearched_ = filesWithHits_ = hitLines_ = 0;
    // The heading is written before the text is upper-cased below, so it shows the text as typed.
    results_.push_back("Searching for \"" + text_ + "\"...");
    // More than two characters are needed, so "//" stays plain text, while "/a/" is the expression
    // a.
    if (text_.size() > 2 && text_.front() == '/' && text_.back() == '/') {
        const char* pattern = text_.data() + 1;
        if (!expression_.Compile(pattern, text_.data() + text_.size() - 1, !matchCase)) {
            compileError_ = true;
            const char* message = expression_.getLastError();
            errorText = std::string(InvalidExpressionText) + (message ? message : "");
            return false;
        }
        regularExpression_ = true;
        return true;
    }
    if (!matchCase_)
        text_ = AsciiUpperCopy(text_);
    return true;
}

bool FindInFilesSearch::NextMatch(const std::string& searched, size_t from, size_t& start, size_t& end) {
    // A start equal to the length is still allowed, because an empty match can lie at the end of
    // the line; a start beyond it ends the retries of LineMatches.
    if (from > searched.size())
        return false;
    if (!regularExpression_) {
        start = searched.find(text_, from);
        if (start == std::string::npos)
            return false;
        end = start + text_.size();
        return true;
    }
    const char* base = searched.data();
    if (!match_.Evaluate(expression_.getProgram(), base, base + from, base + searched.size()))
        return false;
    start = static_cast<size_t>(match_.getParenBegin(0) - base);
    end = static_cast<size_t>(match_.getParenEnd(0) - base);
    return true;
}

bool FindInFilesSearch::LineMatches(const std::string& line) {
    const std::string* searched = &line;
    if (!regularExpression_ && !matchCase_) {
        upperLine_ = AsciiUpperCopy(line);
        searched = &upperLine_;
    }
    size_t start = 0, end = 0;
    size_t from = 0;
    // Whole-word search for "cat" in "concat cat": the match at 3 has 'n' before it and is
    // rejected, the retry from 4 finds 7, which follows a space and ends with the line, so the
    // line matches.
    while (NextMatch(*searched, from, start, end)) {
        if (!wholeWord_)
            return true;
        const bool wordStart = start == 0 || IsWordDelimiter((*searched)[start - 1]);
        const bool wordEnd = end >= searched->size() || IsWordDelimiter((*searched)[end]);
        if (wordStart && wordEnd)
            return true;
        // A plain search retries one character on; an expression after its match, and one
        // character on after an empty match, so that every retry moves forward.
        from = regularExpression_ && end > start ? end : start + 1;
    }
    return false;
}

void FindInFilesSearch::SearchFile(std::span<const std::string> lines, std::string_view displayName, size_t firstLine) {
    ++filesSearched_;
    bool fileHit = false;
    int lineNumber = 1;
    for (size_t i = firstLine; i < lines.size(); ++i, ++lineNumber) {
        if (!LineMatches(lines[i]))
            continue;
        results_.push_back(std::string(displayName) + "(" + std::to_string(lineNumber) + "): " + lines[i]);
        ++hitLines_;
        fileHit = true;
    }
    if (fileHit)
        ++filesWithHits_;
}

} // namespace qor

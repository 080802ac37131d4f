// The regular expressions of the re-import, compiled ignoring case, and reading their groups.
#pragma once
#include <string>
#include <vector>

#include "common/RegExp.h"
#include "common/RegExpResult.h"

namespace qor::tools {

class ReimportPattern {
public:
    explicit ReimportPattern(const char* pattern) : text_(pattern) {
        compiled_ = regexp_.Compile(pattern, nullptr, true);
    }
    bool Compiled() const { return compiled_; }
    const char* Text() const { return text_; }
    // True when the line matches; the groups are then read with Group. The pattern keeps its own
    // copy of the line, so the groups outlive the caller's text.
    bool Match(const std::string& line) {
        line_ = line;
        return compiled_ && result_.Evaluate(regexp_.getProgram(), line_.c_str());
    }
    std::string Group(int i) const {
        const char* begin = result_.getParenBegin(i);
        const char* end = result_.getParenEnd(i);
        return begin && end && end >= begin ? std::string(begin, end) : std::string();
    }

private:
    const char* text_;
    RegExp regexp_;
    RegExpResult result_;
    std::string line_;
    bool compiled_ = false;
};

// A value of a data line: "0x" and hexadecimal digits, or a decimal number with an optional
// minus sign, surrounded by nothing but blanks; false for anything else.
bool ReadTableValue(const std::string& text, long& value);

// The text with blanks and control characters removed at both ends.
std::string TrimmedText(const std::string& text);

} // namespace qor::tools

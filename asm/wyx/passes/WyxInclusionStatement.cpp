// Reading the $INCWYX/$INCWYXDEFLATE statement; see WyxInclusionStatement.h.
#include "asm/wyx/passes/WyxInclusionStatement.h"

#include "common/TextHelpers.h"

namespace qor {
namespace {

// Strips blanks at both ends but no tabs, so callers turn tabs into blanks first; a text of blanks
// alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

WyxInclusionStatement ParseWyxInclusion(const std::string& text) {
    WyxInclusionStatement result;
    std::string line = AsciiUpperCopy(text.substr(0, text.find(';')));
    for (char& c : line)
        if (c == '\t')
            c = ' ';
    line = Trimmed(line);

    const size_t blank = line.find(' ');
    // Without a blank substr runs to the end, so the whole line becomes the directive and both
    // arguments stay empty.
    result.directive = line.substr(0, blank);
    if (blank == std::string::npos)
        return result;
    std::string arguments = line.substr(blank + 1);
    for (char& c : arguments)
        if (c == ',')
            c = ' ';
    arguments = Trimmed(arguments);

    const size_t split = arguments.find(' ');
    if (split == std::string::npos) {
        result.fileName = arguments;
    } else {
        result.fileName = arguments.substr(0, split);
        // For "$incwyx sub/a.wyx, prog" the comma has become a blank, so the first part is
        // SUB/A.WYX and the second, trimmed of the extra blank, is PROG.
        result.parameter = Trimmed(arguments.substr(split + 1));
    }
    for (char& c : result.fileName)
        if (c == '/')
            c = '\\';
    return result;
}

} // namespace qor

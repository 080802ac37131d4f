/*
 * Turns the text of a table value into a number: the ends are trimmed, then a hexadecimal prefix
 * or a minus sign decides how the digits are read. The value is written only once the whole text
 * has proved good, so a false result leaves it alone.
 */
#include "tools/images/ReimportPatterns.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"

namespace qor::tools {

std::string TrimmedText(const std::string& text) {
    size_t begin = 0, end = text.size();
    // Unsigned, since a byte above 0x7F in a signed char would be negative and be trimmed as a
    // blank.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

bool ReadTableValue(const std::string& text, long& value) {
    const std::string t = TrimmedText(text);
    // Eight hex digits or nine decimal ones at most, so the value cannot overflow.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        if (t.size() > 10)
            return false;
        long v = 0;
        for (size_t i = 2; i < t.size(); ++i) {
            const int digit = HexDigitValue(t[i]);
            if (digit < 0)
                return false;
            v = v * 16 + digit;
        }
        value = v;
        return true;
    }
    const bool negative = !t.empty() && t[0] == '-';
    const size_t start = negative ? 1 : 0;
    // Empty text or a lone minus sign has no digits and is refused.
    if (t.size() == start || t.size() - start > 9)
        return false;
    long v = 0;
    for (size_t i = start; i < t.size(); ++i) {
        if (!IsAsciiDigit(t[i]))
            return false;
        v = v * 10 + (t[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

} // namespace qor::tools

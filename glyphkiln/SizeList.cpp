/*
 * Fills the point-size box, matches typed text to an entry and parses it to a number, each
 * function working from its arguments alone.
 */
#include "glyphkiln/SizeList.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor::glyphkiln {

std::vector<std::string> SizeEntries(std::string_view stored) {
    std::vector<std::string> entries;
    for (int size = 6; size <= 48; size += 2) {
        entries.push_back(std::to_string(size));
    }
    // Texts are compared, not values: "012" is added although "12" is there.
    if (std::find(entries.begin(), entries.end(), stored) == entries.end()) {
        entries.emplace_back(stored);
    }
    return entries;
}

std::optional<size_t> PrefixSelection(const std::vector<std::string>& entries, std::string_view text) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        // The length test comes first because std::equal reads as many characters from the entry
        // as text has. "1" finds "10" at index 2; an empty text finds the first entry.
        if (entry.size() >= text.size() && std::equal(text.begin(), text.end(), entry.begin(), [](char a, char b) {
                return AsciiToLower(a) == AsciiToLower(b);
            })) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<int> PointSizeOfText(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    const bool negative = pos < text.size() && text[pos] == '-';
    pos += pos < text.size() && (text[pos] == '-' || text[pos] == '+') ? 1 : 0;
    long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Testing after each digit also keeps a long run of digits from overflowing value.
        if (value > MaxPointSize) {
            return std::nullopt;
        }
    }
    // A text without digits ends here too, as value is still 0. Whatever follows the digits is
    // ignored, so "12pt" gives 12.
    if (negative || value == 0) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace qor::glyphkiln

// Splitting, joining, case-blind comparison and escaping of single-byte texts.
#include "common/TextHelpers.h"

namespace qor {

namespace {

// Blanks and control characters. Bytes 0x80-0xFF are letters of the text, not space.
bool IsSpaceOrControl(char c) {
    // The cast matters where char is signed: without it bytes 0x80-0xFF would be negative and pass
    // as space.
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view TrimEnd(std::string_view piece) {
    while (!piece.empty() && IsSpaceOrControl(piece.back()))
        piece.remove_suffix(1);
    return piece;
}

} // namespace

std::string AsciiUpperCopy(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = AsciiToUpper(c);
    return upper;
}

size_t SplitAtChars(std::string_view text, std::string_view delimiters, std::vector<std::string>& out) {
    // Clearing comes first, so text must not be a view into one of out's own strings.
    out.clear();
    std::string_view rest = text;
    for (;;) {
        // White space is skipped before the search, so blanks that are delimiters themselves
        // collapse: "a  b" split at blanks gives two pieces, while "a,,b" split at commas gives
        // "a", "" and "b". Space before a delimiter stays on its piece, and a delimiter at the
        // very end adds no empty piece.
        while (!rest.empty() && IsAsciiSpace(rest.front()))
            rest.remove_prefix(1);
        size_t at = rest.find_first_of(delimiters);
        if (at == std::string_view::npos)
            break;
        out.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    if (!rest.empty())
        out.emplace_back(rest);
    return out.size();
}

size_t SplitAtBlanks(std::string_view text, std::vector<std::string>& out) {
    return SplitAtChars(text, "\t ", out);
}

size_t SplitAtSeparator(std::vector<std::string>& out, std::string_view text, std::string_view separator, bool trim) {
    out.clear();
    // An empty separator would be found at pos each time without moving it, and the loop would
    // never end.
    if (separator.empty()) {
        out.emplace_back(text);
        return 1;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        // This also swallows a separator made of blanks or control characters: with trim, "a\n\nb"
        // split at "\n" gives "a" and "b", without it an empty piece comes between them.
        if (trim && IsSpaceOrControl(text[pos])) {
            ++pos;
            continue;
        }
        size_t at = text.find(separator, pos);
        if (at == std::string_view::npos) {
            out.emplace_back(TrimEnd(text.substr(pos)));
            break;
        }
        std::string_view piece = text.substr(pos, at - pos);
        out.emplace_back(trim ? TrimEnd(piece) : piece);
        pos = at + separator.size();
    }
    return out.size();
}

size_t AppendOutputLines(std::string_view text, std::vector<std::string>& out) {
    size_t count = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        out.emplace_back(text.substr(start, i - start));
        ++count;
        // Steps over the LF of a pair, which would otherwise count as an empty line of its own.
        // "a\r\n\nb" gives "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size()) {
        out.emplace_back(text.substr(start));
        ++count;
    }
    return count;
}

std::string CrLfToLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR is dropped; the next pass copies the LF. Of "\r\r\n" the first CR stays, as
        // no LF follows it directly.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

std::string LfToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += separator;
        text += items[i];
    }
    return text;
}

std::string JoinStringsReversed(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    // The test takes i down before the body runs, so the body sees size - 1 to 0 and an empty list
    // never enters it.
    for (size_t i = items.size(); i-- > 0;) {
        if (i + 1 < items.size())
            text += separator;
        text += items[i];
    }
    return text;
}

bool StrEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiToUpper(a[i]) != AsciiToUpper(b[i]))
            return false;
    }
    return true;
}

bool HasPrefixNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && StrEqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool HasSuffixNoCase(std::string_view text, std::string_view suffix) {
    // The length test must come first, or the unsigned subtraction would wrap.
    return text.size() >= suffix.size() && StrEqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

int StrCompareNoCase(std::string_view a, std::string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        // Comparing as unsigned char puts bytes 0x80-0xFF after all ASCII characters, whether or
        // not char is signed.
        const auto x = static_cast<unsigned char>(AsciiToLower(a[i]));
        const auto y = static_cast<unsigned char>(AsciiToLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first, "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StrEqualCharNoCase(std::string_view text, char c) {
    return text.size() == 1 && AsciiToUpper(text[0]) == AsciiToUpper(c);
}

bool RemoveNoCase(std::string& text, std::string_view what) {
    // Folding case keeps the length, so a position found in the upper-case copy holds for the
    // original. An empty what is found at 0: nothing is erased and the result is true.
    size_t at = AsciiUpperCopy(text).find(AsciiUpperCopy(what));
    if (at == std::string::npos)
        return false;
    text.erase(at, what.size());
    return true;
}

std::string RemoveBackslashEscapes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            continue; // the next character is kept as it is read
        result += text[i];
    }
    return result;
}

void HtmlEscape(std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the source into a second string, so the '&' of an entity just written is not
    // escaped again.
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    text.swap(escaped);
}

std::string MarkdownEscape(std::string_view text, bool keepLineStartMarkup) {
    static constexpr std::string_view mark = "#MARKDOWN";
    if (HasPrefixNoCase(text, mark)) {
        std::string_view rest = text.substr(mark.size());
        // The lower bound keeps bytes 0x80-0xFF, negative where char is signed, from being
        // stripped as blanks.
        while (!rest.empty() && rest.front() >= 0x01 && rest.front() <= 0x20)
            rest.remove_prefix(1);
        return std::string(rest);
    }
    static constexpr std::string_view special = "\\'*_{}[]<>()#+-.!|";
    std::string result;
    result.reserve(text.size() + text.size() / 4);
    bool lineStart = true;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (lineStart && keepLineStartMarkup) {
            // Only two or more '#' count as a heading, and the whole run is copied at once; a
            // single '#' falls through and gets its backslash. Clearing lineStart lets the rest of
            // the line be escaped as usual, so in "* * x" only the second star is.
            if (c == '#' && i + 1 < text.size() && text[i + 1] == '#') {
                while (i < text.size() && text[i] == '#')
                    result += text[i++];
                lineStart = false;
                continue;
            }
            if (c == '*' && i + 1 < text.size() && text[i + 1] == ' ') {
                result += "* ";
                i += 2;
                lineStart = false;
                continue;
            }
        }
        if (c == '\n') {
            result += c;
            lineStart = true;
        } else {
            lineStart = false;
            if (special.find(c) != std::string_view::npos)
                result += '\\';
            result += c;
        }
        ++i;
    }
    return result;
}

std::string QuoteIfContainsSpace(const std::string& text) {
    // Only a blank leads to quoting, not a tab, and quotes inside stay as they are;
    // QuoteToolArgument is the one that escapes them.
    if (!text.empty() && text.find(' ') != std::string::npos)
        return '"' + text + '"';
    return text;
}

std::string QuoteToolArgument(std::string_view text) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
        } else {
            // The run of backslashes before this quote is already copied, so adding as many again
            // doubles it, and one more escapes the quote itself: one backslash and a quote become
            // three backslashes and a quote. Any other character ends the run, whose backslashes
            // then stay single.
            if (c == '"')
                quoted.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        quoted += c;
    }
    // Backslashes at the end would escape the closing quote, so they are doubled too.
    quoted.append(backslashes, '\\');
    return quoted + '"';
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Near the end compare takes just the characters left, so a shorter tail does not match.
        // Replaced text goes to out and is not scanned again: "aaa" with "aa" to "b" gives "ba".
        // An empty from would match without moving i and loop forever.
        if (text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}

int StringEscapeCode(char c) {
    // Digits and 'x' have no case here, so a caller that wants numeric escapes must handle them
    // itself.
    switch (AsciiToLower(c)) {
    case '"':
        return 0x22;
    case '\'':
        return 0x27;
    case '\\':
        return 0x5C;
    case 'a':
        return 0x07;
    case 'b':
        return 0x08;
    case 'f':
        return 0x0C;
    case 'n':
        return 0x0A;
    case 'r':
        return 0x0D;
    case 't':
        return 0x09;
    case 'v':
        return 0x0B;
    default:
        return -1;
    }
}

} // namespace qor

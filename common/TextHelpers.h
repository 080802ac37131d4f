// Small text helpers shared by the assemblers, the build, the editor and the project code:
// splitting and joining, comparisons that ignore case, escaping for HTML and Markdown, and
// quoting. Texts are single-byte; case is mapped for ASCII letters only, so bytes 0x80-0xFF
// (operator codes among them) are never changed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline char AsciiToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char AsciiToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
std::string AsciiUpperCopy(std::string_view text);

inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Blank, tab, CR, LF, vertical tab and form feed; bytes 0x80-0xFF are never space.
inline bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// ---- Splitting and joining --------------------------------------------------------------------

// Splits at any of the delimiter characters; each piece loses its leading white space, pieces
// between two delimiters are kept even when empty. Returns the number of pieces.
size_t SplitAtChars(std::string_view text, std::string_view delimiters, std::vector<std::string>& out);
// SplitAtChars at blanks and tabs.
size_t SplitAtBlanks(std::string_view text, std::vector<std::string>& out);
// Splits at every occurrence of the separator text; with trim, control characters and blanks
// around the pieces go. A separator at the very end gives no empty last piece.
size_t SplitAtSeparator(std::vector<std::string>& out, std::string_view text, std::string_view separator, bool trim);
// Appends the lines of a program's output to out. A line ends at CR LF, LF or a lone CR; text
// after the last line end is a line of its own, so an output without a final line end loses
// nothing. Empty text appends nothing. Returns the number of lines appended.
size_t AppendOutputLines(std::string_view text, std::vector<std::string>& out);
// Every CR LF pair as LF; every other byte, a lone CR included, as it is.
std::string CrLfToLf(std::string_view text);
// Replaces every occurrence of `from` (not empty) in `text`, scanning left to right.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
// Every LF as CR LF (also one that a CR precedes already), for files that keep CR LF line ends.
std::string LfToCrLf(std::string_view text);
std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator);
std::string JoinStringsReversed(const std::vector<std::string>& items, std::string_view separator);

// ---- Comparing and editing --------------------------------------------------------------------

bool StrEqualNoCase(std::string_view a, std::string_view b);
bool HasPrefixNoCase(std::string_view text, std::string_view prefix);
bool HasSuffixNoCase(std::string_view text, std::string_view suffix);
// Negative, 0 or positive as a sorts before, with or after b when both are folded to lower
// case (so '_' sorts before the letters, as the C library's stricmp has it).
int StrCompareNoCase(std::string_view a, std::string_view b);
// True when the text is exactly that one character, ignoring case.
bool StrEqualCharNoCase(std::string_view text, char c);
// Deletes the first occurrence of what, found ignoring case; true when found.
bool RemoveNoCase(std::string& text, std::string_view what);
// Drops every backslash that has a character behind it and keeps the character.
std::string RemoveBackslashEscapes(std::string_view text);
// '&', '<' and '>' as HTML entities.
void HtmlEscape(std::string& text);
// Puts a backslash before Markdown's special characters; with keepLineStartMarkup, headings
// ("##") and bullets ("* ") at line starts stay markup. A text starting with "#MARKDOWN" is
// Markdown already and comes back without that mark.
std::string MarkdownEscape(std::string_view text, bool keepLineStartMarkup);
// The byte a one-letter escape inside a string stands for (letters in either case, '"', '\'', '\\'),
// or -1 when the letter is no escape.
int StringEscapeCode(char c);
// The text in double quotes when it holds a blank.
std::string QuoteIfContainsSpace(const std::string& text);
// The text as one double-quoted entry of an outside tool's argument file: a quote inside
// becomes \", and backslashes before a quote or the closing quote are doubled, so that no text
// can end the entry early and add words of its own.
std::string QuoteToolArgument(std::string_view text);

} // namespace qor

// The value notation inside project-file lines: ';'-separated items, numbers written in decimal
// (D) or upper-case hex without prefix (H), paths relative to a base folder, and the entries of
// the text histories with their escapes.
#pragma once
#include "common/Paths.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Reads the ';'-separated items of one line from the left.
class ItemReader {
public:
    explicit ItemReader(std::string_view line) : line_(line) {}

    bool AtEnd() const { return pos_ >= static_cast<int>(line_.size()); }
    // The next item's text (empty past the end).
    std::string NextText();
    // The next item's text with the item escapes undone (a title or path of the user's).
    std::string NextUserText();
    // The next item as a number literal (decimal with sign, "0x" prefix, "H" suffix ...); an
    // empty item gives `defaultValue`, a text that is no number the undefined value 0xEE00E0E0.
    int32_t NextNumber(int32_t defaultValue);
    // The next item as hexadecimal, the form H items are written in ("FFFFFFFF" and "-1" both
    // give -1); an empty item gives `defaultValue`, anything else the undefined value.
    int32_t NextHex(int32_t defaultValue);

private:
    std::string_view line_;
    int pos_ = 0;
};

// A line that holds one H value alone, with an optional "0x"; empty or invalid text gives the
// undefined value 0xEE00E0E0.
int32_t ReadHexLine(std::string_view line);
// H: the unsigned 32-bit value in upper-case hex without leading zeros ("FFFFFFFF" for -1).
std::string FormatHex(int32_t value);
// D: signed decimal.
std::string FormatDecimal(int32_t value);
// The values as items of one line: "1;-1;-1".
std::string JoinDecimalItems(const std::vector<int32_t>& values);
std::string JoinHexItems(const std::vector<int32_t>& values);

// The path as the project file writes it: relative to the base folder where it lies on the same
// root, with '\' between folders so that the file stays exchangeable; "." for the base folder.
std::string ProjectFilePath(std::string_view path, std::string_view baseFolder, const PathExpander& expand = {});
// A path read from the project file (either separator), expanded and made absolute against the
// base folder.
std::string PathFromProjectFile(std::string_view text, std::string_view baseFolder, const PathExpander& expand = {});

// The item escapes of the user's texts (folder titles, file paths) inside ';'-separated lines:
// ';' is written "%3B", so that the item ends where the reader expects, and a '[' that starts
// the item "%5B", so that a line it starts is no section header. A '%' is written "%25" only
// where the text after it would otherwise read as one of these escapes, so every text of an
// older file, and every name without such a sequence, stays as it is on disk.
std::string EscapeItemText(std::string_view text);
std::string UnescapeItemText(std::string_view text);

// The history escapes: "&" to "&amp;", "," to "&com;", '"' to "&str;", and back.
std::string EscapeHistoryText(std::string_view text);
std::string UnescapeHistoryText(std::string_view text);

// One entry of a text history as the project file holds it.
struct HistoryEntryText {
    std::string text;
    std::vector<uint32_t> numbers;
};

// The entry's text escaped in double quotes, then ',' and each number in decimal.
std::string FormatHistoryEntry(std::string_view text, const std::vector<uint32_t>& numbers);
// Reads an entry, keeping at most `numberCount` numbers (missing ones are not added).
HistoryEntryText ParseHistoryEntry(std::string_view line, size_t numberCount);

} // namespace qor

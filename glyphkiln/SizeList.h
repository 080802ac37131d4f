// The point-size box: its entries, the stored size among them, and the size a typed text
// stands for.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::glyphkiln {

// Larger sizes are refused: the preview and the table of such a font would not fit memory
// or the table's byte fields.
constexpr int MaxPointSize = 999;

// "6", "8", ... "48", and the stored text at the end when it equals none of them exactly.
std::vector<std::string> SizeEntries(std::string_view stored);

// The first entry that starts with text, ignoring ASCII case; nothing when none does.
std::optional<size_t> PrefixSelection(const std::vector<std::string>& entries, std::string_view text);

// The decimal value at the start of the text (blanks and a sign allowed before the digits);
// nothing when it is 0, negative, above MaxPointSize or no number, and the font stays as it is.
std::optional<int> PointSizeOfText(std::string_view text);

} // namespace qor::glyphkiln

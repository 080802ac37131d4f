// The in-band line marker of the Wyx source stream: earlier stages (file loading, the
// preprocessor, macro expansion) append ';', ESC and a run of items to a line to say where it
// came from. Each item is one capital letter and its argument:
//   F"path"  first line of a source file      S(n)  source line number (from 1)
//   M        produced by macro expansion       I     skipped by conditional assembly
//   E"text"  a "!E "/"!W" diagnostics line     X(n)  origin line in the macro body
//   D        disabled into a '$' line (directive flag)
// A line carries at most one marker and nothing of the statement follows it.
#pragma once
#include <string>
#include <string_view>

namespace qor {

inline constexpr std::string_view LineMarkerStart = ";\x1B";

// The marker of a line produced by macro expansion from source line n.
std::string MakeLineMarker(int lineNumber);
// The argument of the first item with that letter ("1" for D, I and M), empty when there is
// none. For S and X the argument is also read as a number into *number (when given), which is
// -1 when the item is missing or not a number.
std::string GetMarkerItem(std::string_view line, char letter, int* number = nullptr);
// Reads the item at pos: its letter (0 at the end or at a character that is no item letter),
// its argument, and pos moved past it.
char ParseMarkerItem(std::string_view line, size_t& pos, std::string& argument);
// The text in front of the marker; the whole line when it has none.
std::string StripLineMarker(std::string_view line);
// The line without the first E item of its marker; empty when there is no marker or no E item.
std::string RemoveErrorItem(std::string_view line);

} // namespace qor

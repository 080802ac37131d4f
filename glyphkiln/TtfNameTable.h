// The family name of a TrueType file, read from its "name" table the way the font list names
// the file once it is added. The file is outside input: every offset and length is checked
// against the bytes read, so a truncated or forged file is refused, never read past its end.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qor::glyphkiln {

// Family names are cut to this many characters, as the font list's face field holds them.
constexpr size_t MaxFamilyNameLength = 99;

// The family (name id 1) of the font file's bytes: from the first Macintosh Roman record, else
// from the first Windows Unicode record (UTF-16BE, made single-byte windows-1252; a character
// outside it becomes '?'). Nothing, and error says why, when the bytes are no TrueType file or
// hold no usable family name.
std::optional<std::string> ReadTtfFamilyName(std::string_view file, std::string& error);

} // namespace qor::glyphkiln

// Small text files handled as a list of lines (user-definition files, exported lists), over
// the common line-file reader and writer: lines end at CR LF, LF or a lone CR when read and
// are written with CR LF; a file is replaced through a temporary file and a rename.
#pragma once
#include <string>
#include <vector>

namespace qor {

// Empties `lines`, then reads the file's lines without their ends; false when the file cannot
// be read.
bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines);

// Writes the lines, leaving out empty ones when `skipEmpty`; false when the file cannot be
// written (the old file then stays as it was).
bool WriteTextFileLines(const std::vector<std::string>& lines, const std::string& path, bool skipEmpty);

} // namespace qor

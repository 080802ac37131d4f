// Whole files as byte strings for tests: fixtures read back, inputs written, and output that
// must end every line with CR LF split into its lines.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes the bytes, replacing the file; a failed write fails the running test.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The lines of a text whose every line ends with CR LF; anything after the last CR LF (a line
// without its end) fails the running test.
std::vector<std::string> SplitCrLfLines(const std::string& text);

} // namespace qor::test

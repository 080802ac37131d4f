// Behaviour cases kept as files: a small source named after what it shows, whose comment lines
// "; KEY: value" say how to run the tool on it and what the run must give. One table-driven test
// per tool reads them (each folder's cases/README.md lists its keys); this is the reading that
// every such test shares, so that the case files of all tools follow one grammar.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

// One "; KEY: value" comment line of a case, with its line number counted from 1.
struct CaseKey {
    int line = 0;
    std::string key;
    std::string value;
};

// A further file that a case carries below a "; FILE: NAME" line, up to the next such line or
// the end; the lines above the first one are the case's own source.
struct CaseSection {
    std::string name;
    std::vector<std::string> lines;
};

struct CaseFile {
    std::filesystem::path path;
    // The file's lines without their line ends, comment lines included.
    std::vector<std::string> lines;
    std::vector<CaseKey> keys;
    // The case's own lines and the files it carries.
    std::vector<std::string> ownLines;
    std::vector<CaseSection> sections;
    // What is wrong with the case file itself: an unknown key, a value that does not parse.
    std::vector<std::string> problems;

    // The values of a key in the file's order.
    std::vector<std::string> Values(std::string_view key) const;
    // The first value of a key.
    std::optional<std::string> First(std::string_view key) const;
};

// The lines of a text file without their ends (LF or CR LF); none when it cannot be read.
std::vector<std::string> ReadTextLines(const std::filesystem::path& path);

// Reads a case. A comment line "; KEY: value" whose KEY is capital letters and '-' is a key; a
// key outside `known` is a problem of the case. When FILE is known, its lines part the case into
// sections.
CaseFile ReadCaseFile(const std::filesystem::path& path, const std::set<std::string>& known);

// The blank-separated words of a value.
std::vector<std::string> Words(std::string_view text);

// "\t" in an expected line stands for a tab, the column separator of listings, objects and the
// optimiser's output.
std::string Unescaped(std::string_view text);

// The names of the case files in a folder with one of the extensions (".s"), sorted.
std::vector<std::string> CaseFileNames(const std::filesystem::path& folder, const std::vector<std::string>& extensions);

// The test name of a case file: its name without the extension, other characters than letters
// and digits made '_'.
struct CaseFileTestName {
    std::string operator()(const ::testing::TestParamInfo<std::string>& info) const;
};

// Each expected line is one of the lines.
void ExpectLinesIn(const std::vector<std::string>& expected, const std::vector<std::string>& lines,
                   std::string_view what);

// The expected lines come in this order among the lines, others between them.
void ExpectLinesInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& lines,
                        std::string_view what);

// The lines of a program's captured output.
std::vector<std::string> OutputLines(const std::string& text);

} // namespace qor::test

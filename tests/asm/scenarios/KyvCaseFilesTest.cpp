// The behaviour cases under tests/asm/cases/: each source names its kyvasm options and what the
// run must give in comment lines of its own (the format is in cases/README.md). One test runs
// kyvasm on every case file, so that a case is added by adding a file, and a failure names it.
#include "tests/support/CaseFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

fs::path CasesFolder() {
    return fs::path(QOR_FIXTURES_DIR).parent_path() / "cases";
}

// What a case file asks for, from its comment lines.
struct KyvCase {
    CaseFile file;
    std::vector<std::string> args;
    // "(LINE): message", as a diagnostic names the case file's line.
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> listing;
    std::vector<std::string> object;
    std::vector<std::string> output;
    int status = -1;
};

// "LINE: message" becomes "(LINE): message".
std::string LocatedMessage(std::string_view value, KyvCase& c, std::string_view key) {
    const size_t colon = value.find(':');
    const std::string_view line = value.substr(0, colon);
    if (colon == std::string_view::npos || line.empty() ||
        !std::all_of(line.begin(), line.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
        c.file.problems.push_back(std::string(key) + " needs LINE: MESSAGE, not " + std::string(value));
        return {};
    }
    std::string_view message = value.substr(colon + 1);
    while (!message.empty() && message.front() == ' ')
        message.remove_prefix(1);
    return "(" + std::string(line) + "): " + std::string(message);
}

KyvCase ReadCase(const fs::path& path) {
    KyvCase c;
    c.file = ReadCaseFile(path, {"ARGS", "EXPECT-ERROR", "EXPECT-WARNING", "EXPECT-LISTING", "EXPECT-OBJECT",
                                 "EXPECT-OUTPUT", "EXPECT-STATUS"});
    for (const CaseKey& k : c.file.keys) {
        if (k.key == "ARGS") {
            for (std::string& word : Words(k.value))
                c.args.push_back(std::move(word));
        } else if (k.key == "EXPECT-ERROR") {
            c.errors.push_back(LocatedMessage(k.value, c, k.key));
        } else if (k.key == "EXPECT-WARNING") {
            c.warnings.push_back(LocatedMessage(k.value, c, k.key));
        } else if (k.key == "EXPECT-LISTING") {
            c.listing.push_back(Unescaped(k.value));
        } else if (k.key == "EXPECT-OBJECT") {
            c.object.push_back(Unescaped(k.value));
        } else if (k.key == "EXPECT-OUTPUT") {
            // kyvasm -E prints a tab as "\t" itself, so an output line is taken as written.
            c.output.push_back(k.value);
        } else if (k.key == "EXPECT-STATUS") {
            c.status = std::atoi(k.value.c_str());
        }
    }
    if (c.status < 0)
        c.status = c.errors.empty() ? 0 : 1;
    return c;
}

// The diagnostics of one kind ("!E", "!W" with its level) in the order kyvasm printed them,
// each as "(LINE): message" when it names the case file.
std::vector<std::string> Diagnostics(const std::vector<std::string>& output, char kind, const std::string& file) {
    std::vector<std::string> found;
    for (const std::string& line : output) {
        if (line.size() < 3 || line[0] != '!' || line[1] != kind)
            continue;
        const size_t at = line.find(file + "(");
        found.push_back(at == std::string::npos ? line : line.substr(at + file.size()));
    }
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class KyvCaseFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(KyvCaseFiles, GiveWhatTheirCommentsExpect) {
    const KyvCase c = ReadCase(CasesFolder() / GetParam());
    for (const std::string& problem : c.file.problems)
        ADD_FAILURE() << GetParam() << ": " << problem;
    // Assembled in a copy: a source may write files beside itself.
    const fs::path work = fs::path(ScratchFolder("kyv_cases/" + GetParam())).parent_path();
    const fs::path source = work / GetParam();
    fs::copy_file(c.file.path, source, fs::copy_options::overwrite_existing);

    std::vector<std::string> argv = {KYVASM_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-o", work.string(), source.string()});
    const ProgramResult run = RunProgram({argv, work.string(), {}});
    const std::vector<std::string> output = OutputLines(run.output);
    SCOPED_TRACE(GetParam() + " gave:\n" + run.output + run.errors);

    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(Diagnostics(output, 'E', GetParam()), c.errors);
    std::vector<std::string> warnings = Diagnostics(output, 'W', GetParam());
    EXPECT_EQ(warnings, c.warnings) << Joined(warnings);
    ExpectLinesIn(c.output, output, "the standard output");
    const std::string stem = source.stem().string();
    if (!c.listing.empty())
        ExpectLinesIn(c.listing, ReadTextLines(work / (stem + ".lis")), stem + ".lis");
    if (!c.object.empty())
        ExpectLinesIn(c.object, ReadTextLines(work / (stem + ".o")), stem + ".o");
}

INSTANTIATE_TEST_SUITE_P(Cases, KyvCaseFiles, ::testing::ValuesIn(CaseFileNames(CasesFolder(), {".s", ".asm"})),
                         CaseFileTestName());

} // namespace
} // namespace qor::test

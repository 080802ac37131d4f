// The behaviour cases under tests/optimiser/cases/: each file is compiler output of one C file
// whose comment lines name the qoroptim options and what the optimised text and the diagnostics
// must be (the format is in cases/README.md). One test runs qoroptim on every case, so that a
// case is added by adding a file, and a failure names it. Every text optimised without an error
// is also held to assembling clean and to behaving like its input on the test bench.
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/CaseFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

fs::path CasesFolder() {
    return fs::path(QOR_FIXTURES_DIR).parent_path() / "cases";
}

const std::set<std::string> Keys = {
    "ARGS", "EXPECT-OUTPUT", "EXPECT-TEXT", "EXPECT-NO-OUTPUT", "EXPECT-DIAGNOSTIC", "EXPECT-STATUS", "KNOWN-FAULT"};

std::vector<std::string> UnescapedLines(const std::vector<std::string>& values) {
    std::vector<std::string> lines;
    for (const std::string& value : values)
        lines.push_back(Unescaped(value));
    return lines;
}

// The build-log lines qoroptim writes to standard error ("!E ...", "!W ..."), without its size
// line and usage text.
std::vector<std::string> Diagnostics(const std::string& errors) {
    std::vector<std::string> found;
    for (const std::string& line : OutputLines(errors))
        if (line.starts_with("!"))
            found.push_back(line);
    return found;
}

// The optimised text without the case's own comment lines at its head, which qoroptim keeps as
// it keeps every comment.
std::vector<std::string> WithoutHeader(std::vector<std::string> output, const std::vector<std::string>& input) {
    size_t header = 0;
    while (header < input.size() && header < output.size() && input[header].starts_with(";") &&
           output[header] == input[header])
        ++header;
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(header));
    return output;
}

class QoroptimCaseFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(QoroptimCaseFiles, GiveWhatTheirCommentsExpect) {
    const CaseFile c = ReadCaseFile(CasesFolder() / GetParam(), Keys);
    for (const std::string& problem : c.problems)
        ADD_FAILURE() << GetParam() << ": " << problem;
    if (!c.problems.empty())
        return;
    if (const std::optional<std::string> fault = c.First("KNOWN-FAULT"))
        GTEST_SKIP() << "known fault: " << *fault;
    const fs::path work = fs::path(ScratchFolder("qoroptim_cases/" + GetParam())).parent_path();
    fs::copy_file(c.path, work / GetParam(), fs::copy_options::overwrite_existing);

    std::vector<std::string> argv = {QOROPTIM_PROGRAM};
    std::vector<std::string> options;
    for (const std::string& arguments : c.Values("ARGS"))
        for (std::string& word : Words(arguments))
            options.push_back(std::move(word));
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {GetParam(), "-o", "out.s"});
    const ProgramResult run = RunProgram({argv, work.string(), {}});
    SCOPED_TRACE(GetParam() + " gave:\n" + run.errors);

    const std::vector<std::string> diagnostics = c.Values("EXPECT-DIAGNOSTIC");
    const bool error = std::any_of(diagnostics.begin(), diagnostics.end(),
                                   [](const std::string& line) { return line.starts_with("!E"); });
    const std::optional<std::string> status = c.First("EXPECT-STATUS");
    EXPECT_EQ(run.exitStatus, status ? std::stoi(*status) : error ? 1 : 0);
    EXPECT_EQ(Diagnostics(run.errors), diagnostics);
    const std::vector<std::string> output = ReadTextLines(work / "out.s");
    if (const std::vector<std::string> text = c.Values("EXPECT-TEXT"); !text.empty()) {
        EXPECT_EQ(Joined(WithoutHeader(output, c.lines)), Joined(UnescapedLines(text)));
    }
    ExpectLinesInOrder(UnescapedLines(c.Values("EXPECT-OUTPUT")), output, "the optimised text");
    for (const std::string& line : UnescapedLines(c.Values("EXPECT-NO-OUTPUT")))
        EXPECT_TRUE(std::find(output.begin(), output.end(), line) == output.end())
            << "the optimised text holds \"" << line << "\"\n"
            << Joined(output);
    if (run.exitStatus != 0)
        return;
    const bool cxxx = std::find(options.begin(), options.end(), "--cxxx") != options.end();
    const bool trace = std::find(options.begin(), options.end(), "--trace") != options.end();
    ExpectSound(GetParam(), c.lines, output, {.chip = cxxx ? "QORC210" : "QORA420", .trace = trace});
}

INSTANTIATE_TEST_SUITE_P(Cases, QoroptimCaseFiles, ::testing::ValuesIn(CaseFileNames(CasesFolder(), {".s"})),
                         CaseFileTestName());

} // namespace
} // namespace qor::test

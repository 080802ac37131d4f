// Intrinsic expansion: the cases of one data file, each a function body with an intrinsic call,
// the body the load phase leaves and its reports. Where a case brings hand-written code that
// computes the same, the interpreter runs both from the same states and compares what they
// leave behind; that is how an argument register the expansion overwrites before reading it
// shows up.
#include "common/TextHelpers.h"
#include "tests/optimiser/support/MeaningCheck.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// The initialisers are what a case gets for keys it does not give. The bodies are kept without
// their closing XRET, which the test adds to each of them.
struct IntrinsicCase {
    std::string name;
    bool cxxx = false;
    int level = 2;
    int xdataPage = 0;
    Lines before = {};
    Lines after = {};
    Lines diagnostics = {};
    // If this is left empty, the case is compared as text only and the interpreter is not run.
    Lines check = {};
};

// "-" stands for no lines at all, whereas empty text gives one empty line. For "A | B" the
// separator is found at 1, so "A" is cut and the next search starts at 4, behind the three
// characters.
Lines SplitBar(const std::string& text) {
    Lines lines;
    if (text == "-")
        return lines;
    size_t start = 0;
    // The bound includes the size itself, so text that ends in a separator still yields its last,
    // empty line.
    while (start <= text.size()) {
        size_t end = text.find(" | ", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 3;
    }
    return lines;
}

std::vector<IntrinsicCase> ReadCases() {
    std::vector<IntrinsicCase> cases;
    const std::string text = ReadFileBytes(FixturePath("intrinsics/cases.txt"));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Only the first ": " separates key and value, so a value may contain more of them.
        const size_t colon = line.find(": ");
        if (line.empty() || line.starts_with('#') || colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        const std::string value = line.substr(colon + 2);
        if (key == "case") {
            // The keys that follow fill this newest case, up to the next "case" line; keys before
            // the first one are ignored.
            cases.emplace_back();
            cases.back().name = value;
            continue;
        }
        if (cases.empty())
            continue;
        IntrinsicCase& c = cases.back();
        if (key == "chip")
            c.cxxx = value == "cxxx";
        else if (key == "level")
            c.level = std::stoi(value);
        else if (key == "xdata")
            c.xdataPage = std::stoi(value);
        else if (key == "in")
            c.before = SplitBar(value);
        else if (key == "out")
            c.after = SplitBar(value);
        else if (key == "diag")
            c.diagnostics.push_back("!" + value.substr(0, 1) + " t.c(1): " + value.substr(2));
        else if (key == "check")
            c.check = SplitBar(value);
        else
            ADD_FAILURE() << "unknown key " << key << " in case " << c.name;
    }
    return cases;
}

Lines WithReturn(Lines lines) {
    lines.emplace_back("XRET");
    return lines;
}

TEST(OptimIntrinsics, CallsBecomeInlineCode) {
    const std::vector<IntrinsicCase> cases = ReadCases();
    // Without a lower bound, a data file that yields no cases would pass, as the loop would check
    // nothing.
    EXPECT_GE(cases.size(), 60u);
    int checked = 0;
    for (const IntrinsicCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines input = CompilerText(WithReturn(c.before), {"\tEXTRN\t_tab", "\tEXTRN\t_arr"});
        PassRunSettings settings{.level = c.level,
                                 .cxxx = c.cxxx,
                                 .steps = {PassId::AnalyseFrame, PassId::FarPointers},
                                 .xdataPage = c.xdataPage};
        const PassRun run = RunSteps(input, settings);
        Lines expected = {"_f"};
        for (const std::string& line : WithReturn(c.after))
            expected.push_back(line);
        EXPECT_EQ(Joined(run.body), Joined(expected));
        EXPECT_EQ(Joined(run.diagnostics), Joined(c.diagnostics));
        if (c.check.empty())
            continue;
        ++checked;
        // The written text, pseudo-instructions and self-copies lowered as the write phase does.
        settings.steps.push_back(PassId::LowerPseudo);
        MeaningSettings meaning;
        meaning.run.cxxx = c.cxxx;
        // The input is run a second time because the settings now hold one more step; the body
        // compared above was taken before pseudo-instructions were lowered.
        const MeaningReport report =
            CompareMeaning(CompilerText(WithReturn(c.check)), RunSteps(input, settings).output, meaning);
        EXPECT_EQ(report.notRunnable, Lines());
        EXPECT_EQ(report.differences, Lines());
    }
    // Guards the interpreter half in the same way, since cases without check code skip it
    // silently.
    EXPECT_GE(checked, 20);
}

} // namespace
} // namespace qor::test

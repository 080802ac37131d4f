// The Wyx reporter on its own: a line array, the run's state and settings are all it reads, so
// no assembler is built. Every message goes to the line its location names.
#include "asm/wyx/front/WyxDiagnostics.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxLineMarker.h"

#include "support/WyxFrontRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

std::string MarkedLine(const char* text, int fileLine) {
    return std::string(text) + std::string(LineMarkerStart) + "S(" + std::to_string(fileLine) + ")";
}

// The bench starts with an empty line array, so a test can report before loading by leaving out
// Load.
struct WyxReportBench {
    WyxReportBench() {
        lines.sourceFile = "/work/src/prog.wyx";
        lines.currentFile = lines.sourceFile;
    }
    void Load() {
        lines.lines = {MarkedLine("\tNOP", 1), MarkedLine("X\tEQU\t1", 2), MarkedLine("\tIRET", 3)};
        // The run stands on the last line, which lets a test tell the current line from the line a
        // location names.
        lines.index = 2;
    }
    WyxSourceLocation At(int32_t index) const { return {index, lines.sourceFile}; }

    WyxLineArray lines;
    HeadlessBuildEnvironment environment;
    WyxAssemblerState state;
    std::string outputFolder = "/work/src/";
    int32_t macroDebugLevel = 0;
    bool trial = false;
    // Comes last because members are initialised in the order of declaration and the host needs
    // those above. The tests change trial and macroDebugLevel afterwards and the reporter follows,
    // so it works on the members themselves and not on copies.
    WyxDiagnostics diagnostics{WyxReportHost{lines, environment, state, outputFolder, macroDebugLevel, trial}};
};

TEST(WyxDiagnostics, AnErrorGoesToTheLineOfItsLocationNotTheCurrentLine) {
    WyxReportBench bench;
    bench.Load();
    bench.diagnostics.ReportError(bench.At(1), "bad");
    // The E item on the line has the path relative to the output folder, here just prog.wyx, while
    // the collected message keeps the full path.
    EXPECT_EQ(GetMarkerItem(bench.lines.lines[1], 'E'), "!E prog.wyx(2): bad");
    EXPECT_EQ(GetMarkerItem(bench.lines.lines[2], 'E'), "");
    EXPECT_EQ(std::vector<std::string>(bench.diagnostics.Lines().begin(), bench.diagnostics.Lines().end()),
              std::vector<std::string>{"!E /work/src/prog.wyx(2): bad"});
    // The same error on the same line again is neither attached nor counted a second time.
    bench.diagnostics.ReportError(bench.At(1), "bad");
    EXPECT_EQ(bench.diagnostics.ErrorCount(), 1);
    EXPECT_EQ(bench.diagnostics.Lines().Count(), 1u);
}

TEST(WyxDiagnostics, BeforeAnythingIsLoadedAnErrorGetsALineNamingTheSource) {
    WyxReportBench bench;
    bench.diagnostics.ReportError(bench.At(-1), "no source");
    // The array was empty, so the reporter has added a line to hold the error. Its F item gives
    // the file.
    ASSERT_EQ(bench.lines.lines.size(), 1u);
    EXPECT_EQ(GetMarkerItem(bench.lines.lines[0], 'F'), "/work/src/prog.wyx");
    EXPECT_EQ(bench.diagnostics.ErrorCount(), 1);
}

TEST(WyxDiagnostics, ALocationPastTheLastLineIsReportedOnTheLastLine) {
    WyxReportBench bench;
    bench.Load();
    bench.diagnostics.ReportError(bench.At(99), "late");
    EXPECT_EQ(GetMarkerItem(bench.lines.lines[2], 'E'), "!E prog.wyx(3): late");
}

TEST(WyxDiagnostics, TheRunStateDecidesWhatIsReportedWhenTheMessageIsMade) {
    WyxReportBench bench;
    bench.Load();
    bench.trial = true;
    bench.diagnostics.ReportError(bench.At(0), "in the trial");
    bench.diagnostics.ReportMessage(bench.At(0), "in the trial", 1);
    // The sum is zero only if neither an error nor a warning was counted.
    EXPECT_EQ(bench.diagnostics.ErrorCount() + bench.diagnostics.WarningCount(), 0);

    bench.trial = false;
    // Level -1 is a macro debug note. It is dropped while macroDebugLevel is 0.
    bench.diagnostics.ReportMessage(bench.At(0), "note", -1);
    EXPECT_EQ(bench.diagnostics.WarningCount(), 0);
    bench.macroDebugLevel = 1; // $DEBUG met while the source is preprocessed
    // The same text on the same line is now accepted, so a dropped message is not remembered as a
    // duplicate. The note counts as a warning.
    bench.diagnostics.ReportMessage(bench.At(0), "note", -1);
    EXPECT_EQ(bench.diagnostics.WarningCount(), 1);

    // From here level 2 is dropped and level 1 still passes, which takes the count from 1 to 2.
    bench.diagnostics.SetWarningLevel(1);
    bench.diagnostics.ReportMessage(bench.At(0), "minor", 2);
    EXPECT_EQ(bench.diagnostics.WarningCount(), 1);
    bench.diagnostics.ReportMessage(bench.At(0), "major", 1);
    EXPECT_EQ(bench.diagnostics.WarningCount(), 2);
}

TEST(WyxDiagnostics, AFailedEvaluationGivesTheEvaluatorsReasonUnderTheNewSyntaxOnly) {
    WyxReportBench bench;
    bench.Load();
    // Under the new syntax this text replaces the one the caller passes. Under the old syntax the
    // caller's text is used although the reason is still set.
    bench.state.pendingMessage = "Division by zero";
    bench.diagnostics.ReportEvaluationFailure(bench.At(0), "DD: cannot evaluate");
    bench.state.oldSyntax = true;
    bench.diagnostics.ReportEvaluationFailure(bench.At(1), "DD: cannot evaluate");
    EXPECT_EQ(std::vector<std::string>(bench.diagnostics.Lines().begin(), bench.diagnostics.Lines().end()),
              (std::vector<std::string>{"!E /work/src/prog.wyx(1): Division by zero",
                                        "!E /work/src/prog.wyx(2): DD: cannot evaluate"}));
}

TEST(WyxDiagnostics, AReportBeforeLoadingGetsALineNamingTheSource) {
    WyxFrontRig rig;
    rig.ReportError(rig.lines.Here(), "oops");
    // With nothing loaded the message still gets a line number, 1.
    EXPECT_EQ(rig.Messages(), (std::vector<std::string>{"!E /work/src/prog.wyx(1): oops"}));
    rig.ReportError(rig.lines.Here(), "oops"); // the same error on the same line counts once
    EXPECT_EQ(rig.diagnostics.ErrorCount(), 1);
}

// A message goes to the statement it is reported for, whatever line the run is on: its file
// and line in the message, its E item on that statement's line.
TEST(WyxDiagnostics, AReportNamesTheLocationItIsGiven) {
    WyxFrontRig rig;
    rig.Load({" IRET", " IRET", " IRET"});
    rig.lines.index = 2;
    // The file name comes from the location and not from the line array: index 0 with inc.wyx is
    // reported as inc.wyx(1), although the run is on index 2.
    rig.diagnostics.ReportError({0, "/work/src/inc.wyx"}, "oops");
    rig.diagnostics.ReportMessage({1, "/work/src/prog.wyx"}, "careful", 1);
    EXPECT_EQ(rig.Messages(),
              (std::vector<std::string>{"!E /work/src/inc.wyx(1): oops", "!W1 /work/src/prog.wyx(2): careful"}));
    EXPECT_EQ(GetMarkerItem(rig.lines.lines[0], 'E'), "!E ../src/inc.wyx(1): oops");
    // The line the run stands on stays without an error item.
    EXPECT_EQ(GetMarkerItem(rig.lines.lines[2], 'E'), "");
}

TEST(WyxDiagnostics, WarningsAboveTheLevelAreDropped) {
    WyxFrontRig rig;
    rig.Load({" IRET"});
    rig.diagnostics.SetWarningLevel(1);
    rig.ReportWarning(rig.lines.Here(), "kept", 1);
    rig.ReportWarning(rig.lines.Here(), "dropped", 2);
    rig.ReportWarning(rig.lines.Here(), "note", -1); // macro debug notes need $DEBUG
    // Of the three warnings only the first is kept: level 2 is above the limit of 1, and the note
    // at -1 fails for lack of $DEBUG, not because of the limit.
    EXPECT_EQ(rig.Messages(), (std::vector<std::string>{"!W1 /work/src/prog.wyx(1): kept"}));
    EXPECT_EQ(rig.diagnostics.WarningCount(), 1);
}

} // namespace
} // namespace qor

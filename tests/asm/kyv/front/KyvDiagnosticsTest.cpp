// The Kyv reporter on its own, built from the run state, options, a line array, a build
// environment, a lexer and a macro table: where a report goes and how it names its file.
#include "asm/kyv/front/KyvDiagnostics.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/macro/MacroTable.h"
#include "common/AsmSourcefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

struct ReporterRig {
    ReporterRig() {
        options.sourceFolder = "/proj/src/";
        options.sourceFileName = "main.s";
        options.outputFolder = "/proj/out/";
    }
    std::vector<std::string> Diagnostics() const { return {reporter.Lines().begin(), reporter.Lines().end()}; }
    std::vector<std::string> Messages(size_t line) const {
        const LineMessages messages = lines[line].Messages();
        return {messages.begin(), messages.end()};
    }

    KyvModuleSwitches switches;
    KyvPassPosition position;
    Asm16Options options;
    AsmSourcefile lines;
    HeadlessBuildEnvironment environment;
    KyvStatementLexer lexer{switches, position};
    MacroTable macros;
    KyvDiagnostics reporter{switches, position, options, lines, environment, lexer, macros};
};

TEST(KyvDiagnostics, AReportGoesToItsLineAndNamesThatLinesFile) {
    ReporterRig rig;
    rig.lines.AddLine("\tnop").SetFile("/proj/src/main.s", 1);
    rig.lines.AddLine("\tnop").SetFile("/proj/src/defs.inc", 7);
    rig.reporter.ReportError(KyvSourceLocation{1}, "m");
    rig.reporter.ReportMessage(KyvSourceLocation{0}, "w", 2);
    EXPECT_EQ(rig.Messages(1), (std::vector<std::string>{"!E ../src/defs.inc(7): m"}));
    EXPECT_EQ(rig.Messages(0), (std::vector<std::string>{"!W2 ../src/main.s(1): w"}));
    EXPECT_EQ(rig.Diagnostics(),
              (std::vector<std::string>{"!E /proj/src/defs.inc(7): m", "!W2 /proj/src/main.s(1): w"}));
    EXPECT_EQ(rig.reporter.ErrorCount(), 1);
    EXPECT_EQ(rig.reporter.WarningCount(), 1);
}

TEST(KyvDiagnostics, AReportAtAStatementsLocationGoesToThatStatementWhileTheRunReadsAnotherFile) {
    ReporterRig rig;
    rig.lines.AddLine("\tnop").SetFile("/proj/src/defs.inc", 3);
    rig.lines.AddLine("\tnop").fileLine = 4; // the include file goes on
    rig.lines.AddLine("\tnop").SetFile("/proj/src/main.s", 9);
    const KyvSourceLocation statement{1, rig.reporter.FileIndex("/proj/src/defs.inc")};
    // The run has gone on to the main file when the statement's problem is found.
    rig.position.currentFileName = "/proj/src/main.s";
    rig.reporter.ReportError(statement, "e");
    rig.reporter.ReportMessage(statement, "w", 2);
    EXPECT_EQ(rig.Messages(1), (std::vector<std::string>{"!E ../src/defs.inc(4): e", "!W2 ../src/defs.inc(4): w"}));
    EXPECT_TRUE(rig.Messages(2).empty());
    EXPECT_EQ(rig.Diagnostics(),
              (std::vector<std::string>{"!E /proj/src/defs.inc(4): e", "!W2 /proj/src/defs.inc(4): w"}));
    // The file the run reads stays as it was.
    EXPECT_EQ(rig.position.currentFileName, "/proj/src/main.s");
    // A location on a line that names its file names that file, and the same name has one index.
    rig.reporter.ReportError(KyvSourceLocation{0, rig.reporter.FileIndex("/proj/src/main.s")}, "f");
    EXPECT_EQ(rig.Messages(0), (std::vector<std::string>{"!E ../src/defs.inc(3): f"}));
    EXPECT_EQ(rig.reporter.FileIndex("/proj/src/defs.inc"), statement.fileIndex);
    EXPECT_EQ(rig.reporter.ErrorCount(), 2);
    EXPECT_EQ(rig.reporter.WarningCount(), 1);
}

TEST(KyvDiagnostics, AReportBeforeAnyLineGoesToALineNamingTheSource) {
    ReporterRig rig;
    rig.reporter.ReportError(KyvSourceLocation{}, "x");
    ASSERT_EQ(rig.lines.Count(), 1u);
    EXPECT_EQ(rig.Diagnostics(), (std::vector<std::string>{"!E /proj/src/main.s(1): x"}));
}

} // namespace
} // namespace qor

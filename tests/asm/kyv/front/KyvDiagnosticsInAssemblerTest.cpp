// The Kyv reporters: the line and diagnostic forms, counting, levels, the stop flag, macro
// debug notes and the trace of macro expansions, with the listing that takes a line's messages.
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/output/KyvListing.h"
#include "support/KyvFrontParts.h"

#include <gtest/gtest.h>

#include <functional>

namespace qor::test {
namespace {

// The reporter and the listing, built from the front parts of a run.
struct KyvReportBench {
    KyvFrontParts front;
    KyvModuleSwitches& switches = front.switches;
    KyvPassPosition& position = front.position;
    Asm16Options& options = front.options;
    AsmSourcefile& lines = front.lines;
    MacroTable& macros = front.macros;
    KyvDiagnostics& reporter = front.reporter;
    KyvListing listing{KyvListingSources{front.lines, front.switches, front.reporter, front.inputs, front.options}};
    // The line the reports and listing lines below are for.
    KyvSourceLocation at;

    KyvReportBench() {
        options.sourceFolder = "/proj/src/";
        options.sourceFileName = "main.s";
        options.outputFolder = "/proj/out/";
    }
    // Source lines of /proj/src/main.s numbered from 1; reports go to the given one.
    void Lines(std::initializer_list<const char*> texts, int32_t current) {
        int32_t number = 1;
        for (const char* text : texts)
            lines.AddLine(text).SetFile("/proj/src/main.s", number++);
        at.lineIndex = current;
    }
    std::vector<std::string> Diagnostics() const { return {reporter.Lines().begin(), reporter.Lines().end()}; }
    std::vector<std::string> Listing() const { return {listing.Lines().begin(), listing.Lines().end()}; }
    std::vector<std::string> Messages(size_t line) {
        const LineMessages messages = lines[line].Messages();
        return {messages.begin(), messages.end()};
    }
};

TEST(Diagnostics, ErrorIsAttachedRelativeAndReportedAbsolute) {
    KyvReportBench b;
    b.Lines({"", "", "", "", "", "", "", "", "", "", "", "\tnop"}, 11);
    b.reporter.ReportError(b.at, "m");
    b.reporter.ReportError(b.at, "m"); // the same error again: listed and counted once
    EXPECT_EQ(b.Messages(11), (std::vector<std::string>{"!E ../src/main.s(12): m"}));
    EXPECT_EQ(b.Diagnostics(), (std::vector<std::string>{"!E /proj/src/main.s(12): m"}));
    EXPECT_EQ(b.reporter.ErrorCount(), 1);

    b.reporter.ReportError(b.at, "say \"hi\""); // double quotes become single quotes
    EXPECT_EQ(b.Diagnostics().back(), "!E /proj/src/main.s(12): say 'hi'");
    EXPECT_EQ(b.reporter.ErrorCount(), 2);
}

// Pass 2 lists a line's messages after its statement: a message reported on a line while
// another is being reported on stays with its own line, in order, and still stops a repeat.
TEST(Diagnostics, Pass2MessagesStayWithTheirLineUntilListed) {
    KyvReportBench b;
    b.Lines({"\tnop", "\tnop"}, 0);
    b.position.passIndex = 1;
    b.reporter.ReportMessage(b.at, "first", 1);
    b.at.lineIndex = 1;
    b.reporter.ReportMessage(b.at, "other", 1);
    b.at.lineIndex = 0;
    b.reporter.ReportMessage(b.at, "first", 1);
    b.reporter.ReportMessage(b.at, "second", 1);
    b.listing.ListLine(b.at, "\t\tnop", -1);
    b.at.lineIndex = 1;
    b.listing.ListLine(b.at, "\t\tnop", -1);
    EXPECT_EQ(b.Listing(),
              (std::vector<std::string>{"\t\tnop", "!W1 ../src/main.s(1): first", "!W1 ../src/main.s(1): second",
                                        "\t\tnop", "!W1 ../src/main.s(2): other"}));
    EXPECT_EQ(b.reporter.WarningCount(), 3);
    EXPECT_TRUE(b.Messages(0).empty());
    EXPECT_TRUE(b.Messages(1).empty());
}

// A statement's second word repeats the warning of its first after the listing took it: the
// repeat counts again and waits, but pass 2 never lists the line again, so finishing the line
// lets it go. Finishing another line leaves the waiting message alone.
TEST(Diagnostics, AWarningAfterTheListingIsLetGoWithItsLine) {
    KyvReportBench b;
    b.Lines({"\tnop", "\tnop"}, 0);
    b.position.passIndex = 1;
    b.reporter.ReportMessage(b.at, "overlap", 1);
    b.listing.ListLine(b.at, "\t\tnop", -1);
    b.reporter.ReportMessage(b.at, "overlap", 1);
    b.reporter.LineFinished(1);
    EXPECT_TRUE(b.reporter.HasMessages(b.lines[0], 0));
    b.reporter.LineFinished(0);
    b.at.lineIndex = 1;
    b.reporter.ReportMessage(b.at, "overlap", 1);
    b.listing.ListLine(b.at, "\t\tnop", -1);
    EXPECT_TRUE(b.Messages(0).empty());
    EXPECT_EQ(b.Listing(), (std::vector<std::string>{"\t\tnop", "!W1 ../src/main.s(1): overlap", "\t\tnop",
                                                     "!W1 ../src/main.s(2): overlap"}));
    EXPECT_EQ(b.Diagnostics(),
              (std::vector<std::string>{"!W1 /proj/src/main.s(1): overlap", "!W1 /proj/src/main.s(1): overlap",
                                        "!W1 /proj/src/main.s(2): overlap"}));
    EXPECT_EQ(b.reporter.WarningCount(), 3);
}

// In pass 2 a warning repeated line after line is renumbered where it waits: each line lists
// its own number, also when the number grows a digit, after an error took the room, and after
// another warning came between.
TEST(Diagnostics, Pass2RepeatedWarningsListTheirOwnNumbers) {
    KyvReportBench b;
    b.Lines({"", "", "", "", "", "", "", "\tnop", "\tnop", "\tnop", "\tnop", "\tnop", "\tnop"}, 7);
    b.position.passIndex = 1;
    const auto list = [&b](int32_t line, const std::function<void()>& report) {
        b.at.lineIndex = line;
        report();
        b.listing.ListLine(b.at, "\t\tnop", -1);
    };
    KyvDiagnostics& reporter = b.reporter;
    list(7, [&] { reporter.ReportMessage(b.at, "w", 1); });
    list(8, [&] { reporter.ReportMessage(b.at, "w", 1); });
    list(9, [&] {
        reporter.ReportMessage(b.at, "w", 1);
        reporter.ReportError(b.at, "e");
        reporter.ReportMessage(b.at, "w", 1);
    });
    list(10, [&] { reporter.ReportError(b.at, "ee"); }); // as long as the warning's line message
    list(11, [&] { reporter.ReportMessage(b.at, "w", 1); });
    list(12, [&] {
        reporter.ReportMessage(b.at, "v", 2);
        reporter.ReportMessage(b.at, "w", 1);
    });
    list(12, [&] { reporter.ReportMessage(b.at, "w", 1); });
    EXPECT_EQ(b.Listing(),
              (std::vector<std::string>{"\t\tnop", "!W1 ../src/main.s(8): w", "\t\tnop", "!W1 ../src/main.s(9): w",
                                        "\t\tnop", "!W1 ../src/main.s(10): w", "!E ../src/main.s(10): e", "\t\tnop",
                                        "!E ../src/main.s(11): ee", "\t\tnop", "!W1 ../src/main.s(12): w", "\t\tnop",
                                        "!W2 ../src/main.s(13): v", "!W1 ../src/main.s(13): w", "\t\tnop",
                                        "!W1 ../src/main.s(13): w"}));
    EXPECT_EQ(reporter.WarningCount(), 7);
}

// A warning repeated after its run's lines were handed on, or after a fresh run began, is
// spelt in full in the new lines.
TEST(Diagnostics, ARepeatedWarningStartsAfreshInNewLines) {
    KyvReportBench b;
    b.Lines({"\tnop", "\tnop", "\tnop"}, 0);
    b.reporter.ReportMessage(b.at, "w", 1);
    EXPECT_EQ(b.reporter.TakeLines().ToStrings(), std::vector<std::string>{"!W1 /proj/src/main.s(1): w"});
    b.at.lineIndex = 1;
    b.reporter.ReportMessage(b.at, "w", 1);
    EXPECT_EQ(b.Diagnostics(), std::vector<std::string>{"!W1 /proj/src/main.s(2): w"});
    b.reporter.Clear();
    b.at.lineIndex = 2;
    b.reporter.ReportMessage(b.at, "w", 1);
    EXPECT_EQ(b.Diagnostics(), std::vector<std::string>{"!W1 /proj/src/main.s(3): w"});
}

TEST(Diagnostics, WarningLevels) {
    struct Case {
        int warningLevel;
        int level;
        const char* diagnostic; // null: dropped
    } cases[] = {
        {3, 3, "!W3 /proj/src/main.s(1): w"}, {2, 3, nullptr}, {2, 2, "!W2 /proj/src/main.s(1): w"},
        {0, 0, "!W /proj/src/main.s(1): w"},  {0, 1, nullptr}, {3, 1, "!W1 /proj/src/main.s(1): w"},
    };
    for (const Case& c : cases) {
        KyvReportBench b;
        b.Lines({"\tnop"}, 0);
        b.options.warningLevel = c.warningLevel;
        b.reporter.ReportMessage(b.at, "w", c.level);
        b.reporter.ReportMessage(b.at, "w", c.level);
        if (c.diagnostic) {
            EXPECT_EQ(b.Diagnostics(), (std::vector<std::string>{c.diagnostic})) << c.level;
            EXPECT_EQ(b.reporter.WarningCount(), 1);
            EXPECT_EQ(b.Messages(0).size(), 1u);
        } else {
            EXPECT_TRUE(b.Diagnostics().empty()) << c.level;
            EXPECT_EQ(b.reporter.WarningCount(), 0);
        }
    }
}

// One warning reported again and again keeps each report's own level, file, output folder and
// text: the line keeps it undecoded and relative, the diagnostic decoded and absolute.
TEST(Diagnostics, RepeatedWarningsNameEachReport) {
    KyvReportBench b;
    b.Lines({"\tnop", "\tnop"}, 0);
    b.lines.AddLine("\tnop").SetFile("/proj/lib/other.s", 7);
    const auto report = [&b](int32_t line, const char* message, int level) {
        b.at.lineIndex = line;
        b.reporter.ReportMessage(b.at, message, level);
    };
    report(0, "w", 1);
    report(0, "w", 2);
    report(1, "w", 2);
    report(2, "w", 2);
    b.options.outputFolder = "/proj/";
    report(1, "w", 2);
    report(1, "a \xC0 b", 2);
    EXPECT_EQ(b.Messages(0), (std::vector<std::string>{"!W1 ../src/main.s(1): w", "!W2 ../src/main.s(1): w"}));
    EXPECT_EQ(b.Messages(1), (std::vector<std::string>{"!W2 ../src/main.s(2): w", "!W2 src/main.s(2): w",
                                                       "!W2 src/main.s(2): a \xC0 b"}));
    EXPECT_EQ(b.Messages(2), (std::vector<std::string>{"!W2 ../lib/other.s(7): w"}));
    EXPECT_EQ(b.Diagnostics(),
              (std::vector<std::string>{"!W1 /proj/src/main.s(1): w", "!W2 /proj/src/main.s(1): w",
                                        "!W2 /proj/src/main.s(2): w", "!W2 /proj/lib/other.s(7): w",
                                        "!W2 /proj/src/main.s(2): w", "!W2 /proj/src/main.s(2): a << b"}));
    EXPECT_EQ(b.reporter.WarningCount(), 6);
}

TEST(Diagnostics, NothingIsCountedAfterTheStop) {
    KyvReportBench b;
    b.Lines({"\tnop"}, 0);
    b.reporter.ReportError(b.at, "first");
    b.position.stopped = true;
    b.reporter.ReportError(b.at, "second");
    b.reporter.ReportMessage(b.at, "warning", 1);
    b.switches.macroDebugLevel = 1;
    b.reporter.ReportMessage(b.at, "note", -1);
    EXPECT_EQ(b.reporter.ErrorCount(), 1);
    EXPECT_EQ(b.reporter.WarningCount(), 0);
    EXPECT_EQ(b.Diagnostics().size(), 1u);
    EXPECT_EQ(b.Messages(0).size(), 1u);
}

TEST(Diagnostics, MacroDebugNotes) {
    KyvReportBench b;
    b.Lines({"\tnop"}, 0);
    b.reporter.ReportMessage(b.at, "quiet", -1);
    EXPECT_TRUE(b.Diagnostics().empty());
    b.switches.macroDebugLevel = 1;
    b.options.warningLevel = 0; // notes do not depend on the warning level
    b.reporter.ReportMessage(b.at, "a\nb", -1);
    EXPECT_EQ(b.Diagnostics(), (std::vector<std::string>{"!W /proj/src/main.s(1): MACRO DEBUG a\\nb"}));
    EXPECT_EQ(b.Messages(0), (std::vector<std::string>{"!W ../src/main.s(1): MACRO DEBUG a\\nb"}));
    EXPECT_EQ(b.reporter.WarningCount(), 1);
}

TEST(Diagnostics, ReportBeforeAnyLine) {
    KyvReportBench b;
    b.at.lineIndex = -1;
    b.reporter.ReportError(b.at, "early");
    ASSERT_EQ(b.lines.Count(), 1u);
    EXPECT_EQ(b.Diagnostics(), (std::vector<std::string>{"!E /proj/src/main.s(1): early"}));
}

TEST(Diagnostics, CompilerOutputNamesTheListing) {
    KyvReportBench b;
    b.options.compilerOutput = true;
    b.options.jumpFix = 1;
    b.Lines({"\tnop", "\tjr far"}, 1);
    b.reporter.ReportError(b.at, "Jump out of range: (200) [-128:+127]", true);
    b.reporter.ReportError(b.at, "plain");
    EXPECT_EQ(b.Messages(1), (std::vector<std::string>{"Jump out of range: (200) [-128:+127]", "plain"}));
    EXPECT_EQ(b.Diagnostics(),
              (std::vector<std::string>{"!E /work/out/main.lis(1): Jump out of range: (200) [-128:+127]",
                                        "!E /work/out/main.lis(1): plain"}));
    EXPECT_EQ(b.reporter.JumpFixes(), (std::vector<JumpFixLocation>{{"/proj/src/main.s", 1}}));
}

// Two macros: OUTER (defined at line 5 of inc.s) expands to a line of its own and to an
// invocation of INNER (defined at line 20), whose body line comes from line 21.
struct MacroScene : KyvReportBench {
    MacroScene() {
        Lines({"\tOUTER", "\tmov\ta,[b]\t; note", "$\tINNER", "\tadd a,1", "\tnext"}, 0);
        const int32_t outer = static_cast<int32_t>(macros.DefinitionCount());
        macros.AddDefinition("OUTER", "../src/inc.s", 5);
        macros.AddDefinition("INNER", "../src/inc.s", 20);
        lines[1].generated = true;
        lines[2].generated = true;
        lines[3].generated = true;
        lines[3].originLine = 21;
        macros.BeginInvocation(outer, 1, 0, "");
        macros.BeginInvocation(outer + 1, 3, 2, "");
        macros.EndInvocation(3);
        macros.EndInvocation(3);
    }
};

TEST(Diagnostics, MacroTrace) {
    struct Case {
        int32_t line;
        std::vector<std::string> trace;
    } cases[] = {
        {3,
         {"!E /proj/src/main.s(4): Expanded from INNER in ../src/inc.s(21) to  ADD A,1",
          "!E /proj/src/main.s(4): Invoked from OUTER in ../src/inc.s(5)"}},
        // The line as the lexer scans it: upper case, single blanks, no brackets, no comment.
        {1, {"!E /proj/src/main.s(2): Expanded from OUTER in ../src/inc.s(5) to  MOV A,B"}},
        // The line INNER began at is OUTER's.
        {2, {"!E /proj/src/main.s(3): Expanded from OUTER in ../src/inc.s(5) to $ INNER"}},
        {0, {}},
        {4, {}},
    };
    for (const Case& c : cases) {
        MacroScene scene;
        scene.at.lineIndex = c.line;
        scene.reporter.ReportError(scene.at, "bad");
        std::vector<std::string> lines = scene.Diagnostics();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.trace) << c.line;
    }
}

TEST(Diagnostics, WarningsInExpansionsAreNotMerged) {
    MacroScene scene;
    scene.at.lineIndex = 3;
    scene.reporter.ReportMessage(scene.at, "w", 1);
    scene.reporter.ReportMessage(scene.at, "w", 1);
    EXPECT_EQ(scene.reporter.WarningCount(), 2);
    EXPECT_EQ(scene.Diagnostics().size(), 6u);
    EXPECT_EQ(scene.Diagnostics()[1], "!W1 /proj/src/main.s(4): Expanded from INNER in ../src/inc.s(21) to  ADD A,1");
}

TEST(Diagnostics, OpenFunctions) {
    KyvReportBench b;
    b.Lines({"\tnop"}, 0);
    b.reporter.CheckOpenFunctions(b.at, b.position.openFunction);
    EXPECT_TRUE(b.Diagnostics().empty());
    b.reporter.CheckOpenFunctions(b.at, OpenFunctionState{"_f", 7, 9});
    EXPECT_EQ(b.Diagnostics(),
              (std::vector<std::string>{"!W1 /proj/src/main.s(1): Missing ENDFUNC for XFUNC _f started in 7",
                                        "!W1 /proj/src/main.s(1): Missing ENDFUNC for LFUNC _f started in 9"}));
}

TEST(Diagnostics, StripSourceFolder) {
    KyvReportBench b;
    EXPECT_EQ(b.reporter.StripSourceFolder("/proj/src/main.s"), "main.s");
    EXPECT_EQ(b.reporter.StripSourceFolder("/proj/SRC/main.s"), "/proj/SRC/main.s");
    b.options.sourceFolder.clear();
    EXPECT_EQ(b.reporter.StripSourceFolder("/proj/src/main.s"), "/proj/src/main.s");
}

} // namespace
} // namespace qor::test

// The macro language inside the Wyx preprocessor: definitions, statement and function calls,
// variables with Wyx values, and the differences of the Wyx dialect, seen in the line array
// the passes read and in the diagnostics.
#include "asm/wyx/front/WyxLineMarker.h"

#include "support/WyxAssembly.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// A Wyx program of a few lines, preprocessed (and assembled with passes) as a Kyv source would
// include it.
struct WyxMacroRun {
    explicit WyxMacroRun(std::vector<std::string> lines, bool passes = false)
        : a(AssembleWyx({.source = std::move(lines),
                         .file = "/src/prog.wyx",
                         .programName = "PROG",
                         .outputFolder = "",
                         .passes = passes})) {}

    // The output lines without their markers.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const std::string& line : a.lines)
            texts.push_back(StripLineMarker(line));
        return texts;
    }
    std::string Dump() const {
        std::string all;
        for (const std::string& line : a.lines) {
            std::string shown;
            for (char c : line)
                shown += c == '\x1B' ? std::string("<ESC>") : std::string(1, c);
            all += shown + "\n";
        }
        return all + a.AllMessages();
    }
    bool HasText(const std::string& text) const {
        for (const std::string& line : Texts())
            if (line == text)
                return true;
        return false;
    }

    WyxAssembly a;
};

// Values are Wyx values: fractions become their 1.23 word; .find says -1 when nothing is
// found; %0 may be assigned, a name with a digit after %0.. is refused with the Wyx text.
TEST(WyxMacro, DialectDifferences) {
    struct Case {
        std::vector<const char*> lines;
        const char* text;    // an output line expected, or ""
        const char* message; // a diagnostic expected, or ""
    } cases[] = {
        {{"%f\tIS\t0.5", "\tDD\t%f"}, "\tDD\t4194304", ""},
        {{"%f\tIS\t0.5", "\tDD\t%f.value"}, "\tDD\t4194304", ""},
        {{"%s\tIS\t'ABC'", "%p\tIS\t%s.find('Z')", "\tDD\t%p"}, "\tDD\t-1", ""},
        {{"%s\tIS\t'ABC'", "\tDD\t%s.find('B')"}, "\tDD\t1", ""},
        {{"%0\tIS\t3", "\tDD\t%0"}, "\tDD\t3", ""},
        {{"%01\tIS\t3"}, "", "MACRO IS/ISGLOBAL: Macro variables can't start with a number except %1 to %9"},
        {{"\tDD\t%nothing"}, "", "MACRO: %NOTHING undefined"},
        {{"%x\tIS\t1", "%x\tIS\t%x+1", "\tDD\t%x"}, "\tDD\t2", ""},
    };
    for (const Case& c : cases) {
        const WyxMacroRun run({c.lines.begin(), c.lines.end()});
        if (*c.text) {
            EXPECT_TRUE(run.HasText(c.text)) << c.text << "\n" << run.Dump();
        }
        if (*c.message) {
            bool found = false;
            for (const std::string& message : run.a.messages)
                if (message.find(c.message) != std::string::npos)
                    found = true;
            EXPECT_TRUE(found) << c.message << "\n" << run.Dump();
        } else {
            EXPECT_EQ(run.a.errors, 0) << run.Dump();
        }
    }
}

TEST(WyxMacro, DebugTwoKeepsTheUnsubstitutedLine) {
    WyxMacroRun run({"$DEBUG 2", "%g\tIS\t7", "\tDD\t%g"});
    const std::vector<std::string>& lines = run.a.lines;
    ASSERT_GE(lines.size(), 4u) << run.Dump();
    EXPECT_EQ(StripLineMarker(lines[2]), "$\tDD\t%g");
    EXPECT_EQ(GetMarkerItem(lines[2], 'D'), "1");
    EXPECT_EQ(StripLineMarker(lines[3]), "\tDD\t7");
    EXPECT_EQ(GetMarkerItem(lines[3], 'S'), "3");
    EXPECT_EQ(GetMarkerItem(lines[3], 'M'), "1");
}

TEST(WyxMacro, StatementCallWithLabel) {
    WyxMacroRun run({"$MACRO PAIR", "\tDD\t%1,%2", "$ENDMACRO", "LAB\tPAIR\t1,2"}, true);
    const std::vector<std::string>& lines = run.a.lines;
    ASSERT_GE(lines.size(), 6u) << run.Dump();
    // The call line is disabled, the label stands on a line of its own, then the expansion.
    EXPECT_EQ(StripLineMarker(lines[3]), "$LAB\tPAIR\t1,2");
    EXPECT_EQ(GetMarkerItem(lines[3], 'D'), "1");
    EXPECT_EQ(StripLineMarker(lines[4]), "LAB");
    EXPECT_EQ(GetMarkerItem(lines[4], 'S'), "4");
    EXPECT_EQ(GetMarkerItem(lines[4], 'M'), "1");
    EXPECT_TRUE(run.HasText("\tDD\t1,2")) << run.Dump();
    // The expanded line carries the call's line number and its line in the macro body.
    for (const std::string& line : lines)
        if (StripLineMarker(line) == "\tDD\t1,2") {
            EXPECT_EQ(GetMarkerItem(line, 'S'), "4");
            EXPECT_EQ(GetMarkerItem(line, 'X'), "2");
        }
    EXPECT_EQ(run.a.image.size(), 2u);
    EXPECT_EQ(run.a.errors, 0) << run.Dump();
}

TEST(WyxMacro, FunctionCallsAndReturn) {
    WyxMacroRun run({"$MACRO SUM", "$RETURN %1+%2", "$ENDMACRO", "\tDD\tSUM(2,3)", "\tDD\t%SUM", "$MACRO FIRST",
                     "$IF %1 == 1", "$RETURN 10", "$ENDIF", "\tDD\t99", "$RETURN 20", "$ENDMACRO", "\tDD\tFIRST(1)",
                     "\tDD\tFIRST(2)"},
                    true);
    EXPECT_TRUE(run.HasText("\tDD\t5")) << run.Dump();
    EXPECT_TRUE(run.HasText("\tDD\t10"));
    EXPECT_TRUE(run.HasText("\tDD\t20"));
    // $RETURN inside the conditional ends the first expansion before its DD 99.
    int nineties = 0;
    for (const std::string& text : run.Texts())
        if (text == "\tDD\t99")
            ++nineties;
    EXPECT_EQ(nineties, 1);
    const std::vector<uint32_t>& cells = run.a.image;
    ASSERT_EQ(cells.size(), 5u) << run.Dump();
    EXPECT_EQ(cells[0], 5u);
    EXPECT_EQ(cells[1], 5u);
    EXPECT_EQ(cells[2], 10u);
    EXPECT_EQ(cells[3], 99u);
    EXPECT_EQ(cells[4], 20u);
}

TEST(WyxMacro, Failures) {
    struct Case {
        std::vector<const char*> lines;
        const char* message;
    } cases[] = {
        {{"$MACRO DEEP", "\tDEEP", "$ENDMACRO", "\tDEEP"}, "Preprocessor stack overflow"},
        {{"$MACRO TWICE", "$ENDMACRO", "$MACRO TWICE", "$ENDMACRO"}, "$MACRO, redefinition"},
        {{"$MACRO OPEN", "\tDD\t1"}, "$MACRO, no $ENDMACRO found"},
        {{"$MACRO R0", "$ENDMACRO"}, "R0: reserved keyword"},
        {{"\tIS\t3"}, "IS: missing macro variable name"},
        {{"X\tISGLOBAL\t3"}, "X: Macro variable names should start with %"},
    };
    for (const Case& c : cases) {
        const WyxMacroRun run({c.lines.begin(), c.lines.end()});
        bool found = false;
        for (const std::string& message : run.a.messages)
            if (message.find(c.message) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << c.message << "\n" << run.Dump();
    }
}

TEST(WyxMacro, ErrorEndsTheExpansion) {
    WyxMacroRun run({"$MACRO STOP", "\tERROR\t%1", "\tDD\t7", "$ENDMACRO", "\tSTOP\t1", "\tSTOP\t0"});
    int sevens = 0;
    for (const std::string& text : run.Texts())
        if (text == "\tDD\t7")
            ++sevens;
    EXPECT_EQ(sevens, 1) << run.Dump();
}

} // namespace
} // namespace qor::test

// The macro language over the Wyx dialect: values through the Wyx lexer and evaluator, the
// Wyx built-in values and texts, and the marker items of written lines.
#include "asm/wyx/passes/MacroDialectWyx.h"
#include "asm/macro/MacroEngine.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineMarker.h"

#include "support/WyxFrontRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// Holds the time still so that %__datetime has one expected text; 9:07:03 comes out as (9,7,3),
// without leading zeros.
class FixedWyxClock : public MacroClock {
public:
    bool Now(MacroDateTime& now) const override {
        now = MacroDateTime{2026, 3, 5, 9, 7, 3};
        return true;
    }
};

// A macro language over the Wyx front end, built the way the preprocessor builds its own, with
// a fixed clock.
struct WyxMacroBench {
    WyxMacroBench() {
        rig.outputFolder = "/work/out/";
        dialect.SetClock(&clock);
    }

    // The value of a text with references, with the variables set at top level first.
    std::string Substitute(const std::string& text,
                           std::initializer_list<std::pair<const char*, const char*>> variables) {
        PreprocessScope scope(nullptr, true);
        for (const auto& [name, value] : variables)
            engine.SetMacroVariable(name, dialect.Lex(value), scope);
        // References are resolved in lexed text, so the text goes through Lex as the values did,
        // and Decode turns the result back into source form for the comparison.
        std::string work = dialect.Lex(text);
        engine.SubstituteText(work, 0, scope);
        return dialect.Decode(work, false);
    }

    // The order of these members matters: dialect is built from rig and programName, and engine
    // from table and dialect, so each must exist before its user. The lambda given to dialect
    // holds this, so a bench must stay where it was built and not be copied or moved.
    WyxFrontRig rig;
    std::string programName = "PROG";
    FixedWyxClock clock;
    MacroTable table;
    MacroDialectWyx dialect{
        rig, WyxMacroHost{rig.lines.lines, rig.lines.index, rig.lines.currentFile, rig.lines.sourceFile, rig.includer,
                          rig.symbols, programName, rig.macroDebugLevel,
                          [this](const std::string& file) { return rig.diagnostics.RelativeToOutput(file); }, nullptr}};
    MacroEngine engine{table, dialect};
};

// The fixed-point word of 0.5 is 0.5 * 2^23 = 4194304. Positions count from 0, so 'C' is at 2 in
// 'ABC' and remove(1) takes the second element. The nested (B,C) is one element: the list counts
// 3, and removing it leaves (A,D).
TEST(MacroWyx, Values) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"%F", "4194304"}, // 0.5 as its fixed-point word
        {"%F.value", "4194304"},
        {"%S.find('Z')", "-1"},
        {"%S.find('C')", "2"},
        {"%L.count", "3"},
        {"%L.remove(1)", "(A,D)"},
        {"%__CASE", "0"},
        {"%__IsWyx", "1"},
        {"%__wyxname", "PROG"},
        {"%__relocatable", "0"},
        {"%__datetime", "((2026,3,5),(9,7,3))"},
        {"%__srcfile", "'/work/src/prog.wyx'"},
    };
    for (const Case& c : cases) {
        // A new bench for each case keeps variables and messages apart; all three variables are
        // set, whichever one the case uses.
        WyxMacroBench b;
        EXPECT_EQ(b.Substitute(c.text, {{"%F", "0.5"}, {"%S", "'ABC'"}, {"%L", "(A,(B,C),D)"}}), c.value) << c.text;
    }
}

TEST(MacroWyx, AssignmentMessages) {
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"%01", "MACRO IS/ISGLOBAL: Macro variables can't start with a number except %1 to %9"},
        {"%__version", "MACRO: reserved global variable"},
    };
    for (const Case& c : cases) {
        WyxMacroBench b;
        PreprocessScope scope(nullptr, true);
        EXPECT_FALSE(b.engine.SetMacroVariable(c.name, "3", scope));
        // Ends the test before Messages()[0] could index an empty list, and holds each refusal to
        // a single message.
        ASSERT_EQ(b.rig.Messages().size(), 1u) << c.name;
        EXPECT_NE(b.rig.Messages()[0].find(c.message), std::string::npos) << b.rig.Messages()[0];
    }
    WyxMacroBench b;
    PreprocessScope scope(nullptr, true);
    // The bare %0 can be assigned, unlike %01 above, where another digit follows.
    EXPECT_TRUE(b.engine.SetMacroVariable("%0", "3", scope));
    // A Kyv-only name is an ordinary variable here.
    EXPECT_TRUE(b.engine.SetMacroVariable("%__segment", "3", scope));
}

TEST(MacroWyx, DefinitionWritesMarkedLines) {
    WyxMacroBench b;
    const std::string marker(LineMarkerStart);
    b.rig.lines.lines = {"$MACRO M" + marker + "S(4)"};
    b.rig.lines.index = 0;
    const std::vector<std::string> source = {"$MACRO M", " DC %1", "$ENDMACRO"};
    // The written return type matters: without it the lambda would return a copy of the line
    // instead of a reference into source. It captures source by reference, so source must outlive
    // lines.
    const MacroSourceLines lines{source.size(), [&source](size_t n) -> const std::string& { return source[n]; }};
    // The result is the index of the $ENDMACRO line in source. The body line is numbered from the
    // S(4) of the $MACRO line, 4 + 1 = 5, and not from its place in source, and it is written
    // disabled, with a leading $ and the D item.
    EXPECT_EQ(b.engine.DefineMacro(lines, "/work/src/prog.wyx", 0), 2u);
    EXPECT_EQ(b.rig.lines.lines, (std::vector<std::string>{"$MACRO M" + marker + "S(4)", "$ DC %1" + marker + "S(5)D",
                                                           "$ENDMACRO" + marker + "S(3)"}));
    ASSERT_EQ(b.table.DefinitionCount(), 1u);
    EXPECT_EQ(b.table.Definition(0).body[0].originLine, 5);
    // A definition leaves this flag set; the tests below that substitute a line without defining a
    // macro set it themselves before PrepareLine.
    EXPECT_TRUE(b.rig.state.percentFlag);
}

TEST(MacroWyx, SubstitutedLines) {
    const std::string marker(LineMarkerStart);
    struct Case {
        std::string line;
        // At level 0 an expanded line is overwritten. At level 2 it is kept, disabled by $ and D,
        // and the substituted line follows with M in its marker but without the X(3).
        int debugLevel;
        std::vector<std::string> output;
    } cases[] = {
        // An expanded line is replaced in place and keeps its origin.
        {" DC %A" + marker + "S(7)MX(3)", 0, {"\tDC\t5" + marker + "S(7)MX(3)"}},
        // A source line stays, disabled, and the substituted one follows it.
        {" DC %A ; c" + marker + "S(7)", 0, {"$ DC %A ; c" + marker + "S(7)D", "\tDC\t5\t; c" + marker + "S(7)M"}},
        {" DC %A" + marker + "S(7)MX(3)", 2, {"$ DC %A" + marker + "S(7)MX(3)D", "\tDC\t5" + marker + "S(7)M"}},
    };
    for (const Case& c : cases) {
        WyxMacroBench b;
        b.rig.macroDebugLevel = c.debugLevel;
        b.rig.state.percentFlag = true;
        PreprocessScope scope(nullptr, true);
        b.engine.SetMacroVariable("%A", "5", scope);
        b.rig.lines.lines = {c.line};
        b.rig.lines.index = 0;
        std::string statement = PrepareLine(b.rig.state, b.rig, b.rig.lines.Here(), c.line, false);
        int32_t index = 0;
        EXPECT_TRUE(b.engine.SubstituteLine(statement, index, scope));
        EXPECT_EQ(b.rig.lines.lines, c.output) << c.line;
        // The index ends on the last line written: 0 after a replacement in place, 1 when a line
        // was added. A caller that steps on from it does not meet the new line again.
        EXPECT_EQ(index, static_cast<int32_t>(c.output.size()) - 1);
    }
}

// The macro language reports at the statement it works for, in the file being read: the
// substituted line, the IS statement, the $MACRO line, the body line written last. The current
// line of the array is elsewhere (after the last line) and is not what they name.
TEST(MacroWyx, ReportsNameTheStatementTheyAreMadeFor) {
    const std::string marker(LineMarkerStart);
    // Gives a line its origin: numbered("$MACRO", 13) is the text, the marker and S(13), and 13 is
    // the number a report should show.
    const auto numbered = [&marker](const char* text, int line) {
        return std::string(text) + marker + "S(" + std::to_string(line) + ")";
    };
    struct Case {
        const char* what;
        const char* file;
        std::function<void(WyxMacroBench&)> run;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"undefined variable in a substituted line", "/work/src/prog.wyx",
         [](WyxMacroBench& b) {
             PreprocessScope scope(nullptr, true);
             b.rig.state.percentFlag = true;
             // Position 1 holds the line marked 12, which is the number expected in the report.
             std::string statement =
                 PrepareLine(b.rig.state, b.rig, {1, b.rig.lines.currentFile}, b.rig.lines.lines[1], false);
             int32_t index = 1;
             b.engine.SubstituteLine(statement, index, scope);
         },
         "!E /work/src/prog.wyx(12): MACRO: %NONE undefined"},
        {"IS without a % name, in an included file", "/work/src/inc/part.inc",
         [](WyxMacroBench& b) {
             PreprocessScope scope(nullptr, true);
             // Location 2 is the line marked 13, and the file name in the report follows
             // currentFile.
             b.engine.AssignStatement(MacroLocation{2}, "X", "1", scope, false);
         },
         "!E /work/src/inc/part.inc(13): X: Macro variable names should start with %"},
        {"$MACRO without a name", "/work/src/prog.wyx",
         [](WyxMacroBench& b) {
             const std::vector<std::string> source = {"$MACRO", "$ENDMACRO"};
             const MacroSourceLines lines{source.size(),
                                          [&source](size_t n) -> const std::string& { return source[n]; }};
             b.rig.lines.lines.resize(3); // the $MACRO line is the last written
             b.engine.DefineMacro(lines, b.rig.lines.currentFile, 0);
         },
         "!E /work/src/prog.wyx(13): $MACRO, macro name is missing"},
        {"$MACRO without its $ENDMACRO", "/work/src/prog.wyx",
         [](WyxMacroBench& b) {
             // With $MACRO at 13, the two body lines are written as 14 and 15, and the report
             // names the last of them.
             const std::vector<std::string> source = {"$MACRO M", " DD 1", " DD 2"};
             const MacroSourceLines lines{source.size(),
                                          [&source](size_t n) -> const std::string& { return source[n]; }};
             b.rig.lines.lines.resize(3);
             b.engine.DefineMacro(lines, b.rig.lines.currentFile, 0);
         },
         "!E /work/src/prog.wyx(15): $MACRO, no $ENDMACRO found"},
        {"macro call nested too deep", "/work/src/prog.wyx",
         [](WyxMacroBench& b) {
             b.engine.SetGeneratedTextBudget(1); // the first expansion is refused
             b.table.AddDefinition("M", "prog.wyx", 1).body.push_back(MacroRunLine{" DD 1", 2});
             PreprocessScope scope(nullptr, true);
             // Location 0 is the line marked 11. The text " DD 1" is longer than the budget of one
             // byte, so the call is refused for the amount of text it would generate.
             b.engine.CallMacro(MacroLocation{0}, 0, "", 10, 10, scope);
         },
         "!E /work/src/prog.wyx(11): MACRO: expansions generate more than 1 bytes of text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WyxMacroBench b;
        b.rig.lines.currentFile = c.file;
        b.rig.lines.lines = {numbered("; first", 11), numbered(" DD %NONE", 12), numbered("$MACRO", 13),
                             numbered("; last", 20)};
        // The current line is the one marked 20, a number no expected message contains, so a
        // report taken from index would be caught.
        b.rig.lines.index = 3;
        c.run(b);
        const std::vector<std::string> messages = b.rig.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
    }
}

} // namespace
} // namespace qor::test

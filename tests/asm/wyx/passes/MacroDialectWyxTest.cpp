// The macro language over the Wyx dialect: values through the Wyx lexer and evaluator, the
// Wyx built-in values and texts, and the marker items of written lines.
#include "asm/wyx/passes/MacroDialectWyx.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "asm/macro/MacroEngine.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/CAsm24.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/passes/MacroDialectWyx.h"
#include "common/SequentialFiles.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

class FixedWyxClock : public MacroClock {
public:
    bool Now(MacroDateTime& now) const override {
        now = MacroDateTime{2026, 3, 5, 9, 7, 3};
        return true;
    }
};

// A Wyx assembler and a macro language over it, built the way its preprocessor builds its
// own, with a fixed clock.
struct WyxMacroBench {
    WyxMacroBench() {
        wyx.outputFolder = "/work/out/";
        wyx.LineArray().sourceFile = "/work/src/prog.wyx";
        wyx.LineArray().currentFile = wyx.LineArray().sourceFile;
        wyx.programName = "PROG";
        dialect.SetClock(&clock);
    }

    // The value of a text with references, with the variables set at top level first.
    std::string Substitute(const std::string& text,
                           std::initializer_list<std::pair<const char*, const char*>> variables) {
        PreprocessScope scope(nullptr, true);
        for (const auto& [name, value] : variables)
            engine.SetMacroVariable(name, dialect.Lex(value), scope);
        std::string work = dialect.Lex(text);
        engine.SubstituteText(work, 0, scope);
        return dialect.Decode(work, false);
    }

    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    TargetProfile target;
    CAsm16 owner{env, directory, target, 0, cache};
    CAsm24 wyx{env, owner.WyxInclusion(), directory, CpuClass::Generic(), cache};
    FixedWyxClock clock;
    MacroTable table;
    MacroDialectWyx dialect{
        wyx, WyxMacroHost{
                 wyx.LineArray().lines, wyx.LineArray().index, wyx.LineArray().currentFile, wyx.LineArray().sourceFile,
                 owner.WyxInclusion(), wyx.Symbols(), wyx.programName, wyx.macroDebugLevel,
                 [this](const std::string& file) { return wyx.Diagnostics().RelativeToOutput(file); }, nullptr}};
    MacroEngine engine{table, dialect};
};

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
        ASSERT_EQ(b.wyx.Messages().Count(), 1u) << c.name;
        EXPECT_NE(b.wyx.Messages()[0].find(c.message), std::string::npos) << b.wyx.Messages()[0];
    }
    WyxMacroBench b;
    PreprocessScope scope(nullptr, true);
    EXPECT_TRUE(b.engine.SetMacroVariable("%0", "3", scope));
    // A Kyv-only name is an ordinary variable here.
    EXPECT_TRUE(b.engine.SetMacroVariable("%__segment", "3", scope));
}

TEST(MacroWyx, DefinitionWritesMarkedLines) {
    WyxMacroBench b;
    const std::string marker(LineMarkerStart);
    b.wyx.LineArray().lines = {"$MACRO M" + marker + "S(4)"};
    b.wyx.LineArray().index = 0;
    const std::vector<std::string> source = {"$MACRO M", " DC %1", "$ENDMACRO"};
    const MacroSourceLines lines{source.size(), [&source](size_t n) -> const std::string& { return source[n]; }};
    EXPECT_EQ(b.engine.DefineMacro(lines, "/work/src/prog.wyx", 0), 2u);
    EXPECT_EQ(b.wyx.LineArray().lines,
              (std::vector<std::string>{"$MACRO M" + marker + "S(4)", "$ DC %1" + marker + "S(5)D",
                                        "$ENDMACRO" + marker + "S(3)"}));
    ASSERT_EQ(b.table.DefinitionCount(), 1u);
    EXPECT_EQ(b.table.Definition(0).body[0].originLine, 5);
    EXPECT_TRUE(b.wyx.state.percentFlag);
}

TEST(MacroWyx, SubstitutedLines) {
    const std::string marker(LineMarkerStart);
    struct Case {
        std::string line;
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
        b.wyx.macroDebugLevel = c.debugLevel;
        b.wyx.state.percentFlag = true;
        PreprocessScope scope(nullptr, true);
        b.engine.SetMacroVariable("%A", "5", scope);
        b.wyx.LineArray().lines = {c.line};
        b.wyx.LineArray().index = 0;
        std::string statement = PrepareLine(b.wyx, b.wyx.Here(), c.line, false);
        int32_t index = 0;
        EXPECT_TRUE(b.engine.SubstituteLine(statement, index, scope));
        EXPECT_EQ(b.wyx.LineArray().lines, c.output) << c.line;
        EXPECT_EQ(index, static_cast<int32_t>(c.output.size()) - 1);
    }
}

} // namespace
} // namespace qor::test

// A Wyx report names the file and line of the statement that caused it: a statement of an
// included file, the call of a macro whose expansion caused it, a line of a conditional block.
// The parts that report (the symbol table, the encoder and evaluator through the assembler
// link, the preprocessor and its conditionals) are given that location with the statement;
// the line array's current line is not what they name.
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/passes/WyxOperandEncoder.h"
#include "tests/support/ScratchFolder.h"

#include "support/ReportPlaces.h"
#include "support/WyxAssembly.h"
#include "support/WyxFrontRig.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// Each family raised in an included file, in a macro expansion (named by the line of the
// call) and in a conditional block; comment lines keep the statements apart.
TEST(WyxSourceLocation, ReportsNameTheStatementThatCausedThem) {
    struct Case {
        const char* family;
        const char* where;
        std::vector<std::string> main;
        std::string included; // inc.wyx
        std::string message;
        std::vector<std::string> places;
    };
    const std::vector<std::string> macro = {"$MACRO M", "; body", "IRET\tEQU\t5", "\tFOO\tX1", "$LOOP 1", "$ENDMACRO"};
    const auto withMacro = [&macro](std::vector<std::string> rest) {
        rest.insert(rest.begin(), macro.begin(), macro.end());
        return rest;
    };
    const std::vector<Case> cases = {
        {"symbol table",
         "include",
         {"; main", "$INCLUDE inc.wyx"},
         "; inc\nBAD:X\tEQU\t1\n",
         "BAD:X: Invalid symbol syntax",
         {"inc.wyx(2)"}},
        {"symbol table", "macro", withMacro({"; filler", "\tM"}), "", "IRET: reserved keyword", {"main.wyx(8)"}},
        {"symbol table",
         "conditional",
         {"$IF 1", "; filler", "R0\tEQU\t1", "$ENDIF"},
         "",
         "R0: reserved keyword",
         {"main.wyx(3)"}},
        {"encoder",
         "include",
         {"$INCLUDE inc.wyx", "; filler"},
         "; inc\n\tDD\t1\n\tBAZ\tX1\n",
         "BAZ: Unknown statement",
         {"inc.wyx(3)"}},
        {"encoder", "macro", withMacro({"\tM", "; filler"}), "", "FOO: Unknown statement", {"main.wyx(7)"}},
        {"encoder",
         "conditional",
         {"$IF 1", "\tDD\t1", "; filler", "\tBAR\tX1", "$ENDIF"},
         "",
         "BAR: Unknown statement",
         {"main.wyx(4)"}},
        {"preprocessor",
         "include",
         {"$INCLUDE inc.wyx", "\tDD\t1"},
         "; inc\n\tDD\t2\n$LOOP 1\n",
         "MACRO: no matching $DO for $LOOP",
         {"inc.wyx(3)"}},
        {"preprocessor",
         "macro",
         withMacro({"; filler", "; filler", "\tM"}),
         "",
         "MACRO: no matching $DO for $LOOP",
         {"main.wyx(9)"}},
        {"preprocessor",
         "conditional",
         {"; main", "$IF 0", "; filler", "$ELSIF 1/0", "$ENDIF"},
         "",
         "$elseif: cannot evaluate expr",
         {"main.wyx(2)"}},
        {"macro language",
         "include",
         {"$INCLUDE inc.wyx", "; filler"},
         "; inc\n\tDD\t%NONE\n",
         "MACRO: %NONE undefined",
         {"inc.wyx(2)"}},
        {"macro language",
         "macro",
         {"$MACRO N", "X\tIS\t1", "$ENDMACRO", "; filler", "\tN", "; filler"},
         "",
         "X: Macro variable names should start with %",
         {"main.wyx(5)"}},
        {"macro language",
         "conditional",
         {"$IF 1", "; filler", "\tDD\t%NONE", "$ENDIF"},
         "",
         "MACRO: %NONE undefined",
         {"main.wyx(3)"}},
        {"macro language",
         "definition",
         {"; main", "$MACRO", "$ENDMACRO"},
         "",
         "$MACRO, macro name is missing",
         {"main.wyx(2)"}},
        {"macro language",
         "definition without its end",
         {"$MACRO Q", "\tDD\t1", "; last"},
         "",
         "$MACRO, no $ENDMACRO found",
         {"main.wyx(3)"}},
        {"preprocessor",
         "conditional without $ENDIF",
         {"$INCLUDE inc.wyx"},
         "; inc\n$IF 1\n\tDD\t1\n",
         "$IF/IFDEF/IFNDEF, no matching $ENDIF",
         {"inc.wyx(2)"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.family) + " in " + c.where);
        const std::string folder = test::ScratchFolder("case" + std::to_string(i));
        std::string main;
        for (const std::string& line : c.main)
            main += line + "\n";
        WriteFileBytes(folder + "main.wyx", main);
        if (!c.included.empty())
            WriteFileBytes(folder + "inc.wyx", c.included);
        const WyxAssembly a = AssembleWyx({.file = folder + "main.wyx", .readFile = true});
        EXPECT_EQ(ReportPlaces(a.messages, c.message), c.places) << a.AllMessages();
    }
}

// Reports made when the line array's current line is elsewhere: with the array at its last
// line, the symbol table and the encoder report at the statement they are given. The EQU text
// is evaluated at the first use of its symbol, for the using statement.
TEST(WyxSourceLocation, ReportsFollowTheGivenStatementNotTheCurrentLine) {
    WyxFrontRig rig;
    const std::string file = "/work/src/prog.wyx";
    rig.lines.lines = {"; one" + MakeLineMarker(1), "; two" + MakeLineMarker(2), "; three" + MakeLineMarker(3),
                       "; four" + MakeLineMarker(4)};
    rig.state.passIndex = 1;
    rig.state.oldSyntax = true; // the old-syntax evaluator reports its division by zero
    ASSERT_TRUE(rig.symbols.DefineFromExpression({0, file}, "LATE", "NEXT/0", false));
    ASSERT_TRUE(rig.symbols.DefineUnchecked("NEXT", 4, 0));

    struct Case {
        const char* part;
        std::function<void(const WyxSourceLocation&)> report;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"symbol table",
         [&rig](const WyxSourceLocation& at) { EXPECT_FALSE(rig.symbols.ValidateNewSymbol(at, "X:Y", false)); },
         "X:Y: Invalid symbol syntax"},
        {"symbol used after its EQU",
         [&rig](const WyxSourceLocation& at) {
             WyxValue value;
             EXPECT_FALSE(rig.symbols.Lookup(at, "LATE", value));
         },
         "Division by zero"},
        {"encoder",
         [&rig](const WyxSourceLocation& at) { EncodeInstruction(rig, at, rig.instructions, "NOSUCH", {}, 0); },
         "Instruction not supported by current target configuration"},
    };
    int32_t lineIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        rig.lines.index = static_cast<int32_t>(rig.lines.lines.size()) - 1;
        const size_t before = rig.Messages().size();
        lineIndex = lineIndex % 3 + 1;
        c.report({lineIndex, file});
        ASSERT_GT(rig.Messages().size(), before);
        EXPECT_EQ(rig.Messages()[before], "!E " + file + "(" + std::to_string(lineIndex + 1) + "): " + c.message);
    }
}

} // namespace
} // namespace qor::test

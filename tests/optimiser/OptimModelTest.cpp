// Operations on the loaded model: rebuilding and inserting lines, label tidying, new names,
// label marks, and reports with the C source line.
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/LabelTidying.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class OptimModel : public ::testing::Test {
protected:
    // Loads the text as f.s and makes its first function current.
    void Load(const std::string& text) {
        // The model as split: the load phase's steps would tidy what these tests look at.
        optim.selectedPasses.reset();
        optim.LoadAndAnalyse("f.s", "f", LinesOf(text));
        ASSERT_FALSE(optim.functions.empty());
        optim.current = optim.functions.front().get();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Line& line : optim.current->lines)
            texts.push_back(line.text);
        return texts;
    }
    std::vector<std::string> Diagnostics() const { return log.Lines(); }

    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    OptimBuildLogReports reports{log, failed};
    const OptimOptions options;
    COptim optim{options, false, reports, nullptr, {}};
};

TEST_F(OptimModel, RebuildLineWritesEachJumpTargetOnce) {
    Load("\t.dbfunc e f _f fV\n_f\n\tJRZ\tR1,L4\n\tDJNZ\tR2,L3\n\tJBZ\tR1,3,L9\n\tSJMP\tL7\n"
         "\tLX\tR1,R3,2\n\tXRET\n");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"_f", " JRZ R1,L4", " DJNZ R2,L3", " JBZ R1,3,L9", " SJMP L7",
                                                 " LX R1,R3,2", " XRET"}));
    const std::vector<Line>& lines = optim.current->lines;
    EXPECT_EQ(lines[1].operand3, "L4");
    EXPECT_EQ(lines[2].operand3, "L3");
    EXPECT_EQ(lines[3].operand3, "L9");
    EXPECT_EQ(lines[4].operand3, "L7");

    // A rewrite of the opcode takes the target from where the new jump keeps it.
    Line& line = optim.current->lines[4];
    line.opcode = OpJNZ;
    line.operand1 = "L8";
    line.attribute = 5;
    optim.edits.RebuildLine(line);
    EXPECT_EQ(line.text, " JNZ L8");
    EXPECT_EQ(line.operand3, "L8");
    EXPECT_EQ(line.attribute, 0);
    EXPECT_EQ(line.ParsedMnemonic(), "JNZ");

    Line& frame = optim.current->lines[5];
    frame.attribute = -2;
    optim.edits.RebuildLine(frame);
    EXPECT_EQ(frame.attribute, -2);
    EXPECT_EQ(frame.text, " LX R1,R3,2");
}

TEST_F(OptimModel, InsertedLinesTakeThePositionOfTheirSuccessor) {
    Load("\t.dbfunc e f _f fV\n_f\n\tLI\tR1,1\n\tXRET\n");
    int index = 1;
    optim.edits.InsertInstruction(index, OpADI, "R1", "2", true);
    EXPECT_EQ(index, 2);
    const std::string label = optim.NewLabel();
    optim.edits.InsertLabel(index, label);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"_f", " ADI R1,2", "LL1", " LI R1,1", " XRET"}));
    const std::vector<Line>& lines = optim.current->lines;
    EXPECT_EQ(lines[1].sourcePosition, 2);
    EXPECT_TRUE(lines[1].isProtected);
    EXPECT_EQ(lines[2].sourcePosition, 2);
    ASSERT_NE(lines[2].label, nullptr);
    EXPECT_EQ(lines[2].label->definingLine, 2);
    EXPECT_EQ(lines[2].label->referenceCount, 1);
    EXPECT_TRUE(optim.current->modified);
}

// Collected lines go in front of the line their `before` names, several at one place in the order
// they were collected, and at the end for the line count.
TEST_F(OptimModel, InsertLinesPlacesEachLineInFrontOfItsSuccessor) {
    const struct {
        const char* name;
        std::vector<std::pair<int, const char*>> pending;
        std::vector<std::string> texts;
    } cases[] = {
        {"none", {}, {"_f", " LI R1,1", " LI R2,2", " XRET"}},
        {"first", {{0, "R3"}}, {" NOT R3", "_f", " LI R1,1", " LI R2,2", " XRET"}},
        {"last", {{4, "R3"}}, {"_f", " LI R1,1", " LI R2,2", " XRET", " NOT R3"}},
        {"two at one place and more",
         {{0, "R0"}, {2, "R3"}, {2, "R4"}, {3, "R5"}, {4, "R6"}, {4, "R7"}},
         {" NOT R0", "_f", " LI R1,1", " NOT R3", " NOT R4", " LI R2,2", " NOT R5", " XRET", " NOT R6", " NOT R7"}},
    };
    for (const auto& c : cases) {
        Load("\t.dbfunc e f _f fV\n_f\n\tLI\tR1,1\n\tLI\tR2,2\n\tXRET\n");
        std::vector<PendingLine> pending;
        for (const auto& [before, reg] : c.pending)
            pending.push_back({before, optim.edits.MakeInstruction(before, OpNOT, reg, {}, false)});
        optim.edits.InsertLines(pending);
        EXPECT_TRUE(pending.empty()) << c.name;
        EXPECT_EQ(Texts(), c.texts) << c.name;
        // The label atom is still the one the label line points at.
        for (const Line& line : optim.current->lines) {
            if (line.label) {
                EXPECT_EQ(line.label, optim.current->FindLabel(line.text)) << c.name;
            }
        }
    }
}

// A text parsed again has the fields of the text the parse leaves behind, whether the parse
// rewrote it or not.
TEST_F(OptimModel, ParseLineLeavesTheFieldsOfTheTextItLeaves) {
    Load("\t.dbfunc e f _f fV\n_f\n\tLI\tR1,1\n\tXRET\n");
    const struct {
        const char* text;
        const char* after;
        LineFields fields;
    } cases[] = {
        {" ADD R1,R2", " ADD R1,R2", {"", "ADD", "R1", "R2", ""}},
        {" SBI R1,3", " ADI R1,-3", {"", "ADI", "R1", "-3", ""}},
        {" JRZ R1,L4", " JRZ R1,L4", {"", "JRZ", "R1", "L4", ""}},
        {"L5 SJMP L7", "L5", {"L5", "", "", "", ""}},
        {" XRET", " XRET", {"", "XRET", "", "", ""}},
        {" foo R1,R2", " foo R1,R2", {"", "foo", "R1", "R2", ""}},
        {"", "", {}},
    };
    Line& line = optim.current->lines[1];
    for (const auto& c : cases) {
        line.text = c.text;
        optim.ParseLine(line);
        EXPECT_EQ(line.text, c.after) << c.text;
        EXPECT_EQ(line.ParsedLabel(), c.fields.label) << c.text;
        EXPECT_EQ(line.ParsedMnemonic(), c.fields.mnemonic) << c.text;
        EXPECT_EQ(line.Field(LineField::Operand1), c.fields.operand1) << c.text;
        EXPECT_EQ(line.Field(LineField::Operand2), c.fields.operand2) << c.text;
        EXPECT_EQ(line.Field(LineField::Operand3), c.fields.operand3) << c.text;
    }
}

// However the operands of a rewritten line read (a comma inside one, one missing before another),
// its fields are those a split of the text it now has finds.
TEST_F(OptimModel, RebuildLineLeavesTheFieldsASplitOfItsTextFinds) {
    Load("\t.dbfunc e f _f fV\n_f\n\tLI\tR1,1\n\tXRET\n");
    const struct {
        int opcode;
        const char* operand1;
        const char* operand2;
        const char* operand3;
    } cases[] = {
        {OpADD, "R1", "R2", ""},   {OpLW, "R1,R2", "R3", ""}, {OpLW, "", "R3", ""},       {OpLW, "R1", "", ""},
        {OpLW, "R1", "R2,R3", ""}, {OpJBZ, "R1", "", "L9"},   {OpJBZ, "R1", "3", "L9,X"}, {OpJBZ, "", "", "L9"},
        {OpXRET, "", "", ""},      {OpLX, "R1 R2", "R3", ""},
    };
    Line& line = optim.current->lines[1];
    for (const auto& c : cases) {
        line.opcode = c.opcode;
        line.operand1 = c.operand1;
        line.operand2 = c.operand2;
        line.operand3 = c.operand3;
        optim.edits.RebuildLine(line);
        const LineFields split = SplitLine(line.text);
        EXPECT_EQ(line.ParsedLabel(), split.label) << line.text;
        EXPECT_EQ(line.ParsedMnemonic(), split.mnemonic) << line.text;
        EXPECT_EQ(line.Field(LineField::Operand1), split.operand1) << line.text;
        EXPECT_EQ(line.Field(LineField::Operand2), split.operand2) << line.text;
        EXPECT_EQ(line.Field(LineField::Operand3), split.operand3) << line.text;
    }
}

// The fields are places in the text: they move with the line, short texts (kept inside the
// string) and long ones alike.
TEST_F(OptimModel, FieldsMoveWithTheirLine) {
    for (const char* text : {" LI R1,2", " LW R1,___systable_long_name__of_a_table+12,L9"}) {
        Line line;
        line.text = text;
        line.CutText();
        std::vector<Line> moved;
        moved.push_back(std::move(line));
        moved.resize(64);
        const LineFieldViews split = SplitLineViews(text);
        EXPECT_EQ(moved[0].ParsedMnemonic(), split.mnemonic) << text;
        EXPECT_EQ(moved[0].Field(LineField::Operand1), split.operand1) << text;
        EXPECT_EQ(moved[0].Field(LineField::Operand2), split.operand2) << text;
        EXPECT_EQ(moved[0].Field(LineField::Operand3), split.operand3) << text;
    }
}

#ifndef NDEBUG
// A step that writes a line's text and reads a field before the text is cut again would read
// other characters than the cut found: a Debug build stops it on the spot.
TEST_F(OptimModel, AFieldOfATextWrittenSinceItWasCutStopsADebugBuild) {
    Load("\t.dbfunc e f _f fV\n_f\n\tLI\tR1,1\n\tXRET\n");
    Line& line = optim.current->lines[1];
    EXPECT_EQ(line.ParsedMnemonic(), "LI");
    line.text = " LXA R1,DP0,R2";
    EXPECT_DEATH(static_cast<void>(line.ParsedMnemonic()), "written since it was cut");
    line.text = " X";
    EXPECT_DEATH(static_cast<void>(line.Field(LineField::Operand2)), "written since it was cut");
    line.CutText();
    EXPECT_EQ(line.ParsedMnemonic(), "X");
}
#endif

TEST_F(OptimModel, NewNamesCountUpPerFile) {
    Load("\t.dbfunc e f _f fV\n_f\n\tXRET\n");
    EXPECT_EQ(optim.NewLabel(), "LL1");
    EXPECT_EQ(optim.NewTempName(), "XX2");
    EXPECT_EQ(optim.NewLabel("LS"), "LS3");
    optim.LoadAndAnalyse("g.s", "g", LinesOf("\t.dbfunc e g _g fV\n_g\n\tXRET\n"));
    EXPECT_EQ(optim.NewLabel(), "LL1");
}

TEST_F(OptimModel, DefinitionsAndReferencesExcludeEachOther) {
    Load("\t.dbfunc e f _f fV\n_f\n\tXRET\n");
    optim.AddReference("_a");
    optim.AddReference("_a");
    optim.AddReference("_b");
    optim.AddDefinition("_a");
    optim.AddDefinition("_a");
    optim.AddReference("_a");
    EXPECT_EQ(optim.referencedNames, (std::vector<std::string>{"_b"}));
    EXPECT_EQ(optim.definedNames, (std::vector<std::string>{"_a"}));
}

TEST_F(OptimModel, RemoveUnusedLabelsKeepsTargetsTablesValuesAndPublicNames) {
    Load("\t.dbfunc e f _f fV\n_f\nL1\n\tSJMP\tL2\nL2\nL3\nL4\nL5\n\tLIW\tR1,L5\n_g\n\tXRET\n"
         "\t.area\tconst\nL9\tDW\tL4\n");
    optim.RemoveUnusedLabels();
    optim.Compact();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"_f", " SJMP L2", "L2", "L4", "L5", " LIW R1,L5", "_g", " XRET"}));
    EXPECT_EQ(optim.current->FindLabel("L1")->referenceCount, 0);
    EXPECT_EQ(optim.current->FindLabel("L2")->referenceCount, 1);
}

// A label counts as used only where the assembler would look it up: a table word with an offset
// names it, a third operand names it only in a jump, and a label line names nothing.
TEST_F(OptimModel, RemoveUnusedLabelsReadsOffsetsAndOnlyJumpTargetsInThirdOperands) {
    Load("\t.dbfunc e f _f fV\n_f\nL1\nL2\nL3\nL6\nL7\n\tLI\tR1,L2\n\tLXA\tR0,DP0,L6\n\tDJNZ\tR1,L7\n\tXRET\n"
         "\t.area\tconst\nL9\tDW\tL1+2\n");
    optim.RemoveUnusedLabels();
    optim.Compact();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"_f", "L1", "L2", "L7", " LI R1,L2", " LXA R0,DP0,L6", " DJNZ R1,L7",
                                                 " XRET"}));
    // Nothing unused: the lines stay as they are.
    optim.RemoveUnusedLabels();
    EXPECT_FALSE(optim.Compact());
}

// A function with many labels is checked through a hash of their names: the same labels go as
// with a few, a name carried by two lines included.
TEST_F(OptimModel, RemoveUnusedLabelsOfALargeFunctionKeepsEveryLabelInUse) {
    std::string text = "\t.dbfunc e f _f fV\n_f\n";
    std::vector<std::string> expected{"_f"};
    std::vector<std::pair<std::string, std::string>> uses;
    for (int n = 1; n <= 40; ++n) {
        const std::string name = "L" + std::to_string(n);
        text += name + "\n";
        // Every third label is a jump target, every fifth a value, every seventh a table word.
        const bool used = n % 3 == 0 || n % 5 == 0 || n % 7 == 0 || n == 40;
        if (used)
            expected.push_back(name);
        if (n % 3 == 0)
            uses.emplace_back("SJMP", name);
        else if (n % 5 == 0)
            uses.emplace_back("LI", "R1," + name);
    }
    // L40 a second time: both lines carry a name in use.
    text += "L40\n";
    expected.push_back("L40");
    for (const auto& [mnemonic, operands] : uses)
        text += "\t" + mnemonic + "\t" + operands + "\n";
    text += "\tSJMP\tL40\n\tXRET\n\t.area\tconst\nL99\tDW\tL7\nL98\tDW\tL14+2\nL97\tDW\tL28-1\nL96\tDW\tL35\n";
    Load(text);
    optim.RemoveUnusedLabels();
    optim.Compact();
    for (const auto& [mnemonic, operands] : uses)
        expected.push_back(" " + mnemonic + " " + operands);
    expected.push_back(" SJMP L40");
    expected.push_back(" XRET");
    EXPECT_EQ(Texts(), expected);
}

TEST_F(OptimModel, MergeAdjacentLabelsRenamesUsesToTheFirstLabelOfARun) {
    Load("\t.dbfunc e f _f fV\n_f\n\tSJMP\tL3\nL2\nL3\n_pub\nL4\n\tJNZ\tL4\nL5\n\tLIW\tR1,L5\n\tXRET\n"
         "\t.area\tconst\nL9\tDW\tL3\n");
    MergeAdjacentLabels(*optim.current, optim.dataLines, optim.services);
    optim.Compact();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"_f", " SJMP L2", "L2", "_pub", " JNZ L2", "L5", " LIW R1,L5", " XRET"}));
    EXPECT_EQ(optim.dataLines, (std::vector<std::string>{"START L9", "L2"}));
    EXPECT_EQ(optim.current->lines[4].operand3, "L2");
}

TEST_F(OptimModel, CompactDropsOnlyEmptiedLines) {
    Load("\t.dbfunc e f _f fV\n_f\n\tLI\tR1,1\n\tfoo\tR1\n\tXRET\n");
    optim.current->modified = false;
    optim.Compact();
    EXPECT_FALSE(optim.current->modified);
    optim.edits.EmptyLine(optim.current->lines[1]);
    optim.Compact();
    EXPECT_TRUE(optim.current->modified);
    // The unknown instruction stays as written.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"_f", " foo R1", " XRET"}));
}

TEST_F(OptimModel, LabelMarksGrowByDoublingAndIgnoreOtherNames) {
    EXPECT_EQ(CompilerLabelNumber("L12", false), 12u);
    EXPECT_EQ(CompilerLabelNumber("L12 DB 1", false), 0u);
    EXPECT_EQ(CompilerLabelNumber("L12 DB 1", true), 12u);
    EXPECT_EQ(CompilerLabelNumber("L12\tDB", true), 12u);
    EXPECT_EQ(CompilerLabelNumber("L12x", true), 0u);
    EXPECT_EQ(CompilerLabelNumber("L", true), 0u);
    EXPECT_EQ(CompilerLabelNumber("LL3", true), 0u);
    EXPECT_EQ(CompilerLabelNumber("_szUpper_1", false), UpperStringLabelNumber);
    EXPECT_EQ(CompilerLabelNumber("_szUpper_", false), 0u);
    EXPECT_EQ(CompilerLabelNumber("L99999999999999", false), 0u);

    EXPECT_EQ(optim.labelBits.Capacity(), 0u);
    optim.MarkPooled("L5");
    EXPECT_EQ(optim.labelBits.Capacity(), 32u * 32u);
    optim.MarkLocked("L2000");
    EXPECT_EQ(optim.labelBits.Capacity(), 64u * 32u);
    optim.MarkPooled("_szUpper_abc");
    EXPECT_EQ(optim.labelBits.Capacity(), 2048u * 32u);
    optim.MarkPooled("_other");
    EXPECT_TRUE(optim.labelBits.IsPooled(5));
    EXPECT_FALSE(optim.labelBits.IsLocked(5));
    EXPECT_TRUE(optim.labelBits.IsLocked(2000));
    EXPECT_FALSE(optim.labelBits.IsPooled(2000));
    EXPECT_TRUE(optim.labelBits.IsPooled(UpperStringLabelNumber));
    EXPECT_FALSE(optim.labelBits.IsPooled(0));
    EXPECT_FALSE(optim.labelBits.IsLocked(5000000));
}

// The C line comes from the nearest ".dbline" above; a function's closing ".dbline -1" is
// skipped over.
TEST_F(OptimModel, SourceLineOfFindsTheNearestDblineAbove) {
    Load("\t.dbfunc e f _f fV\n" // 0
         "_f\n"                  // 1
         "\t.dbline 7\n"         // 2
         "\tLI\tR1,1\n"          // 3
         "\t.dbline 0\n"         // 4
         "\tLI\tR1,2\n"          // 5
         "\t.dbline x\n"         // 6
         "\tLI\tR1,3\n"          // 7
         "\t.dbline 9\n"         // 8
         "\tXRET\n"              // 9
         "\t.dbline -1\n"        // 10
         "\t.dbend\n"            // 11
         "\t.dbline 12\n"        // 12
         "\tNOP\n"               // 13
         "\t.dbline 13\n"        // 14
         "\tLI\tR1,4\n");        // 15
    EXPECT_EQ(SourceLineOf(optim.compilerLines, 0), -1);
    EXPECT_EQ(SourceLineOf(optim.compilerLines, 3), 7);
    EXPECT_EQ(SourceLineOf(optim.compilerLines, 5), 7);
    EXPECT_EQ(SourceLineOf(optim.compilerLines, 7), -1);
    EXPECT_EQ(SourceLineOf(optim.compilerLines, 9), 12);
    EXPECT_EQ(SourceLineOf(optim.compilerLines, 15), 12);
}

// The reports of a loaded file find their C line from what the loader noted of the ".dbline"
// lines; the walk back over the compiler lines is the oracle, at every position and beyond both
// ends (a labelled directive, a line 0, a number that is none, a closing -1 and a comment).
TEST_F(OptimModel, ReportsAtEveryPositionNameTheLineTheWalkBackFinds) {
    Load("\t.dbfunc e f _f fV\n" // 0
         "_f\n"                  // 1
         "\t.dbline 7\n"         // 2
         "\tLI\tR1,1\n"          // 3
         "\t.dbline\t0\n"        // 4
         "\tLI\tR1,2\n"          // 5
         "\t.dbline 8\n"         // 6
         "\tLI\tR1,3\n"          // 7
         "\t.dbline x\n"         // 8
         "\tLI\tR1,4\n"          // 9
         "; .dbline 20\n"        // 10
         "\t.dbline 9\n"         // 11
         "\tXRET\n"              // 12
         "\t.dbline -1\n"        // 13
         "\t.dbend\n"            // 14
         "L9 .dbline 12\n"       // 15
         "\tNOP\n"               // 16
         "\t.dbline 13 ; c\n"    // 17
         "\tLI\tR1,4\n");        // 18
    const int count = static_cast<int>(optim.compilerLines.size());
    std::vector<std::string> expected;
    for (int position = -2; position <= count + 5; ++position) {
        const std::string text = "at " + std::to_string(position);
        optim.reports.ReportAtPosition(false, position, text);
        // No C line found: the report names none.
        const int sourceLine = SourceLineOf(optim.compilerLines, position);
        expected.push_back(sourceLine == -1 ? "!W f.c: " + text
                                            : "!W f.c(" + std::to_string(sourceLine) + "): " + text);
    }
    EXPECT_EQ(Diagnostics(), expected);
}

TEST_F(OptimModel, ReportsNameTheCSourceAndItsLine) {
    Load("\t.dbfunc e f _f fV\n_f\n\t.dbline 4\n\tLI\tR1,1\n\t.dbline 5\n\tXRET\n\t.dbend\n");
    optim.reports.ReportWarning(1, "w1");
    optim.reports.ReportWarning(99, "w2");
    optim.reports.ReportWarning(-1, "w3");
    optim.reports.ReportError(1, "e1");
    optim.reports.ReportError(1, "e1");
    optim.reports.ReportWarning(1, "e1");
    // A warning the steps meet again, after other reports, is not written twice.
    optim.reports.ReportWarning(1, "w1");
    EXPECT_TRUE(failed);
    EXPECT_EQ(Diagnostics(),
              (std::vector<std::string>{"!W f.c(4): w1", "!W f.c(5): w2", "!W f.c(1): w3", "!E f.c(4): e1"}));
    reports.SetDisableWarnings(true);
    optim.reports.ReportWarning(1, "w4");
    optim.reports.ReportError(2, "e2");
    EXPECT_EQ(Diagnostics().size(), 5u);
    EXPECT_EQ(Diagnostics().back(), "!E f.c(5): e2");
}

TEST_F(OptimModel, ReportsWithoutLineOmitTheParentheses) {
    reports.ReportError("lib.a", -1, "Invalid library file format", false);
    reports.ReportError("lib.a", -1, "Invalid library file format", false);
    EXPECT_EQ(Diagnostics(), (std::vector<std::string>{"!E lib.a: Invalid library file format",
                                                       "!E lib.a: Invalid library file format"}));
}

} // namespace
} // namespace qor

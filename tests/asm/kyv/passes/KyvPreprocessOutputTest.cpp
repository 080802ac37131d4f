// Where the Kyv preprocessor and the features write, on its own: generated lines, the EXTRN
// names and disabled statements over a plain line array.
#include "asm/kyv/passes/KyvPreprocessOutput.h"

#include "common/AsmSourcefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// Drives the preprocessor's output object on its own, over a line array that the test fills and
// reads back, so no source is parsed. Each test builds a fresh rig, which keeps indexes and names
// from passing between tests. The array has to be declared before the output, because members are
// initialized in declaration order and the output is constructed from the array.
struct PreprocessOutputRig {
    AsmSourcefile lines;
    KyvPreprocessOutput output{lines};
};

TEST(KyvPreprocessOutput, GeneratedLinesFollowTheLastLineWithTheirBlanksAsTabs) {
    PreprocessOutputRig rig;
    rig.lines.AddLine("\tTRACE\tx");
    // Both blanks of this line become tabs, the leading one and the one before the operand.
    rig.output.WriteGeneratedLine(" push r7", 4);
    rig.output.AddExpansionLine(" pop r7", 5);
    ASSERT_EQ(rig.lines.Count(), 3u);
    EXPECT_EQ(rig.lines[1].text, "\tpush\tr7");
    EXPECT_EQ(rig.lines[2].text, " pop r7"); // an expansion line stays as written
    EXPECT_TRUE(rig.lines[1].generated);
    EXPECT_EQ(rig.lines[1].fileLine, 4);
    EXPECT_EQ(rig.lines[2].fileLine, 5);
    EXPECT_EQ(rig.output.OutputIndex(), 2);
}

TEST(KyvPreprocessOutput, AStatementIsDisabledOnceAndAnIndexBeyondTheLinesIsLeft) {
    PreprocessOutputRig rig;
    rig.lines.AddLine("\tTRACE\tx");
    rig.output.DisableLineAt(0);
    // The repeated call must find the statement already disabled: a second $ in front would give
    // "$$\tTRACE\tx".
    rig.output.DisableLineAt(0);
    EXPECT_EQ(rig.lines[0].text, "$\tTRACE\tx");
    EXPECT_TRUE(rig.lines[0].directive);
    EXPECT_EQ(rig.output.StatementLine(), 0);
    // With one line in the array, 7 lies past its end and -1 before its start.
    rig.output.DisableLineAt(7);
    rig.output.DisableLineAt(-1);
    EXPECT_EQ(rig.lines.Count(), 1u);
}

TEST(KyvPreprocessOutput, ExternNamesAreKeptOnceInOrderUntilTheNextRun) {
    PreprocessOutputRig rig;
    for (const char* name : {"__XRET", "___trace_entryA", "__XRET"})
        rig.output.AddExternName(name);
    rig.output.MarkRetSeen();
    EXPECT_EQ(rig.output.ExternNames(), (std::vector<std::string>{"__XRET", "___trace_entryA"}));
    EXPECT_TRUE(rig.output.RetSeen());
    rig.output.Reset();
    EXPECT_TRUE(rig.output.ExternNames().empty());
    EXPECT_FALSE(rig.output.RetSeen());
    // After a reset both indexes are -1, since 0 would already name the first line.
    EXPECT_EQ(rig.output.OutputIndex(), -1);
    EXPECT_EQ(rig.output.StatementLine(), -1);
}

} // namespace
} // namespace qor

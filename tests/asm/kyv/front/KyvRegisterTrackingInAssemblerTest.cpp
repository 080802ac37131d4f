// The register table of the C-support expansions and its searches, with the operands of a run;
// and the table after a whole run of statements.
#include "support/KyvFrontParts.h"
#include "test_preprocess_run.h"

#include "asm/kyv/front/KyvRegisterTracking.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/passes/KyvCSupport.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// The register table as the C-support expansions hold it, built from the front parts as a run
// of an empty relocatable source leaves them: operands are scanned by the lexer and evaluated
// with the chip's predefined names.
struct Tracked {
    KyvFrontParts front;
    // Members are initialized in declaration order, so front has to stand above r, whose
    // initializer uses its values, keywords and options.
    KyvRegisterTracking r{front.values, front.keywords, front.options};

    explicit Tracked(bool on, const char* chip = "QORB620") : front(chip) {
        front.options.registerTracking = on;
        front.options.sourceFolder = "/work/src/";
        front.options.sourceFileName = "r.s";
        front.switches.relocatable = true;
        front.switches.keepCase = true;
        // Clear comes first because it would otherwise wipe the chip's predefined names and the $
        // symbol, which starts here at 0.
        front.symbols.Clear();
        front.symbols.DefinePredefined();
        front.symbols.EnterDollar().value = AsmValue::FromInt(0);
        front.position.passIndex = 1;
    }
    // An empty content marks a free register and "?" one whose content is unknown; other text says
    // what it holds. A register set reusable can be handed out although it still holds something.
    void Set(int reg, const char* content, bool reusable) { r.Table().Set(reg, content, reusable); }
    void Fill(const char* content) {
        // The loop's r hides the member r; Set still reaches the table through the member.
        for (int r = 0; r < 8; ++r)
            Set(r, content, false);
    }
    // The statement's fields as the preprocessor splits the scanned line for its dispatch.
    PreprocessStatement Statement(const char* line) {
        PreprocessStatement statement;
        std::string scanned;
        // The split below works on the scanned form of the line, not on the source text.
        front.lexer.ScanLine(scanned, line, false, false);
        statement.text = scanned;
        kyv::SplitStatement(scanned, statement.label, statement.operation, statement.operands[0], statement.operands[1],
                            statement.operands[2]);
        return statement;
    }
};

// The table is filled so that there is something to find: empty registers, "5" in 2 and BP in 3.
// The -1 results therefore come from the switch alone.
TEST(RegisterTracking, SwitchedOffNothingIsFound) {
    Tracked t(false);
    t.Fill("");
    t.Set(3, "BP", true);
    t.Set(2, "5", true);
    int32_t delta = 0;
    EXPECT_EQ(t.r.FindFreeRegister(), -1);
    EXPECT_EQ(t.r.FindFreeBaseRegister(), -1);
    EXPECT_EQ(t.r.FindRegisterHolding(0, "5"), -1);
    EXPECT_EQ(t.r.FindBaseRegister(KyvSourceLocation{}, "BP+2", delta), -1);
    t.r.InvalidateRegisters();
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(t.r.Table().content[static_cast<size_t>(r)], "?");
        EXPECT_FALSE(t.r.Table().reusable[static_cast<size_t>(r)]);
    }
}

TEST(RegisterTracking, FreeRegisterSearch) {
    Tracked t(true);
    t.r.InvalidateRegisters();
    // With tracking on, invalidating leaves register 7 free; switched off, the same call sets all
    // eight to "?".
    EXPECT_EQ(t.r.FindFreeRegister(), 7);
    t.Fill("?");
    t.Set(6, "5", true);
    // The search changes the table: it hands out register 6 and drops the "5" it held, but leaves
    // it reusable.
    EXPECT_EQ(t.r.FindFreeRegister(), 6);
    EXPECT_EQ(t.r.Table().content[6], "");
    EXPECT_TRUE(t.r.Table().reusable[6]);
    t.Fill("?");
    EXPECT_EQ(t.r.FindFreeRegister(), -1);
    // A free register 5 does not serve as a base register, while 2 does.
    t.Set(5, "", false);
    EXPECT_EQ(t.r.FindFreeBaseRegister(), -1);
    t.Set(2, "", false);
    EXPECT_EQ(t.r.FindFreeBaseRegister(), 2);
}

TEST(RegisterTracking, AliasesAreFoundByEachPart) {
    Tracked t(true);
    t.Fill("");
    t.r.AddRegisterAlias(4, "5");
    t.r.AddRegisterAlias(4, "*BP+2");
    // Aliases are joined with "|", and a search must match a whole part: "*BP" does not find
    // "*BP+2". The first argument bounds the search from below, so 5 misses register 4.
    EXPECT_EQ(t.r.Table().content[4], "5|*BP+2");
    EXPECT_EQ(t.r.FindRegisterHolding(0, "5"), 4);
    EXPECT_EQ(t.r.FindRegisterHolding(0, "*BP+2"), 4);
    EXPECT_EQ(t.r.FindRegisterHolding(5, "5"), -1);
    EXPECT_EQ(t.r.FindRegisterHolding(8, "5"), -1);
    EXPECT_EQ(t.r.FindRegisterHolding(0, "*BP"), -1);
}

TEST(RegisterTracking, BaseRegisterNearTheFrameAddress) {
    Tracked t(true);
    t.Fill("");
    int32_t delta = 99;
    t.Set(3, "BP", true);
    EXPECT_EQ(t.r.FindBaseRegister(KyvSourceLocation{}, "BP+20", delta), -1);
    t.Set(2, "BP16", true);
    // delta is the wanted offset minus the register's own: 20 - 16 = 4 from register 2. BP itself
    // in register 3 is 20 away, which was too far above, yet -10 is accepted below.
    EXPECT_EQ(t.r.FindBaseRegister(KyvSourceLocation{}, "BP+20", delta), 2);
    EXPECT_EQ(delta, 4);
    EXPECT_EQ(t.r.FindBaseRegister(KyvSourceLocation{}, "BP-10", delta), 3);
    EXPECT_EQ(delta, -10);
    t.Set(1, "BP+7", true);
    EXPECT_EQ(t.r.FindBaseRegister(KyvSourceLocation{}, "BP+7", delta), 1);
    EXPECT_EQ(delta, 0);
    EXPECT_EQ(t.r.FindBaseRegister(KyvSourceLocation{}, "BP+UNDEFINED", delta), -1);
}

TEST(RegisterTracking, RegisterNumbers) {
    Tracked t(true);
    EXPECT_EQ(t.r.RegisterNumber(KyvSourceLocation{}, "R5H"), 5);
    EXPECT_EQ(t.r.RegisterNumber(KyvSourceLocation{}, "R4L"), 4);
    Tracked pairs(true, "QORC242");
    // A pair name gives the number of its first word register, so DR1 is 2. A byte name gives the
    // word register it belongs to.
    EXPECT_EQ(pairs.r.RegisterNumber(KyvSourceLocation{}, "DR1"), 2);
    EXPECT_EQ(t.r.RegisterNumber(KyvSourceLocation{}, "R3"), 3);
    EXPECT_EQ(t.r.RegisterNumber(KyvSourceLocation{}, "8"), -1);
    EXPECT_EQ(t.r.RegisterNumber(KyvSourceLocation{}, "UNDEFINED"), -1);
    EXPECT_TRUE(t.r.IsRegisterOperandValue(KyvSourceLocation{}, "7"));
    EXPECT_FALSE(t.r.IsRegisterOperandValue(KyvSourceLocation{}, std::string(1, '\xCB') + "1"));
}

TEST(RegisterTracking, ClobbersOfOrdinaryStatements) {
    Tracked t(true);
    t.Fill("");
    t.r.TrackClobbers(KyvSourceLocation{}, t.Statement(" LW R2,X"));
    EXPECT_EQ(t.r.Table().content[2], "?");
    // For STW the register of the second operand is marked, and the one in the first keeps its
    // entry.
    t.r.TrackClobbers(KyvSourceLocation{}, t.Statement(" STW R1,R4"));
    EXPECT_EQ(t.r.Table().content[4], "?");
    EXPECT_EQ(t.r.Table().content[1], "");

    t.Fill("");
    t.Set(1, "BP", true);
    t.Set(0, "5", false);
    // Register 1 gives up BP and becomes free, 0 and 3 become unknown, and 5 stays as it was.
    t.r.TrackClobbers(KyvSourceLocation{}, t.Statement(" ADD R3,BP"));
    EXPECT_EQ(t.r.Table().content[1], "");
    EXPECT_EQ(t.r.Table().content[0], "?");
    EXPECT_EQ(t.r.Table().content[3], "?");
    EXPECT_EQ(t.r.Table().content[5], "");

    t.Fill("");
    t.r.TrackClobbers(KyvSourceLocation{}, t.Statement(" STBI R1,R0++"));
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(t.r.Table().content[static_cast<size_t>(r)], "?");

    t.Fill("");
    // RDSP has no operands here, yet it still marks registers 5 and 6.
    t.r.TrackClobbers(KyvSourceLocation{}, t.Statement(" RDSP"));
    EXPECT_EQ(t.r.Table().content[5], "?");
    EXPECT_EQ(t.r.Table().content[6], "?");
    EXPECT_EQ(t.r.Table().content[7], "");
}

TEST(RegisterTracking, LabelsCallsAndFunctionStartsFreeRegisters) {
    KyvRun run("r.s", "QORB620");
    // The switch is set before the first line is fed, since the table follows the statements as
    // they are processed.
    run.Parts().data.options.registerTracking = true;
    // LI puts a value in register 7, LCALL frees it, and XPUSHI then takes it for its 9 and leaves
    // it reusable.
    run.Lines({"L0:", "\tLI\tR7,1", "\tLI\tR6,1", "\tLCALL\tX", "\tXPUSHI\t9"});
    // After LCALL every register is free except R0 and R1.
    const auto& table = run.Parts().cSupport->Registers().Table();
    EXPECT_EQ(table.content[0], "?");
    EXPECT_EQ(table.content[1], "?");
    EXPECT_EQ(table.content[7], "9");
    EXPECT_TRUE(table.reusable[7]);
}

} // namespace
} // namespace qor::test

// The text helpers every optimiser step shares: evaluating, splitting and normalising lines,
// opcode lookup and sizes, pattern fields.
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/PatternField.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace qor {
namespace {

// A row without a value is text that must be refused. "4-2+1" is 3 because the terms are taken
// from the left; grouped from the right it would be 1. Signs may stack, so "--3" is 3 and "5+-3"
// is 2. "4294967295" comes out as -1: a number past the int32_t range wraps to 32 bits and still
// succeeds. A dangling sign, a trailing blank, hex or a register fails.
TEST(OptimHelpers, EvalNumberEvaluatesDecimalSumsLeftToRight) {
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"2+3", 5}, {"-4", -4},  {"4-2+1", 3}, {"5-2-1", 2},       {"-4-1", -5}, {"+7", 7},
        {"--3", 3}, {"5+-3", 2}, {"0", 0},     {"4294967295", -1}, {"0x10", {}}, {"", {}},
        {"5+", {}}, {"-", {}},   {"R1", {}},   {"BP-3", {}},       {"3 ", {}},   {"12a", {}},
    };
    for (const auto& c : cases) {
        // No row expects 1234 as a sum, so finding it afterwards shows that a refused text left
        // the caller's variable untouched.
        int32_t value = 1234;
        const bool ok = EvalNumber(c.text, value);
        EXPECT_EQ(ok, c.value.has_value()) << c.text;
        EXPECT_EQ(value, c.value.value_or(1234)) << c.text;
    }
}

// A leading blank means there is no label, which is why "L" alone is a label and " " gives five
// empty fields. Only the first two commas separate operands: the third field takes the rest of the
// line, so " X A,B,C,D" ends in "C,D".
TEST(OptimHelpers, SplitLineCutsLabelMnemonicAndOperands) {
    const struct {
        const char* line;
        LineFields fields;
    } cases[] = {
        {" ADD R1,R2", {"", "ADD", "R1", "R2", ""}},
        {"L12", {"L12", "", "", "", ""}},
        {"L5 SJMP L7", {"L5", "SJMP", "L7", "", ""}},
        {" JBZ R1,3,L9", {"", "JBZ", "R1", "3", "L9"}},
        {" X A,B,C,D", {"", "X", "A", "B", "C,D"}},
        {" XRET", {"", "XRET", "", "", ""}},
        {"L", {"L", "", "", "", ""}},
        {" ", {"", "", "", "", ""}},
        {" LI R1,", {"", "LI", "R1", "", ""}},
    };
    // Split afresh, as views, and into fields still holding the previous case's (or a longer) text.
    LineFields reused{"LONGLABEL_0123456789", "MNEMONIC_0123456789", "A", "B", "C"};
    for (const auto& c : cases) {
        // The parameter is generic so that the same checks accept whatever type each way of
        // splitting returns.
        const auto expectFields = [&](const auto& got) {
            EXPECT_EQ(got.label, c.fields.label) << c.line;
            EXPECT_EQ(got.mnemonic, c.fields.mnemonic) << c.line;
            EXPECT_EQ(got.operand1, c.fields.operand1) << c.line;
            EXPECT_EQ(got.operand2, c.fields.operand2) << c.line;
            EXPECT_EQ(got.operand3, c.fields.operand3) << c.line;
        };
        expectFields(SplitLine(c.line));
        expectFields(SplitLineViews(c.line));
        // Fields the line lacks must be emptied, not skipped: " XRET" comes right after " X
        // A,B,C,D" and would otherwise keep A, B and "C,D" as its operands.
        SplitLine(c.line, reused);
        expectFields(reused);
    }
}

// A false result does not mean that the text is unchanged: "\t; only a comment" returns false and
// still becomes empty, while "; just a comment" returns false and stays as it is. A frame comment
// is turned into a LOCAL line only if convertLocals is set and a name stands before the arrow, so
// ";-> BP-3" is left alone.
TEST(OptimHelpers, NormalizeLineCleansCodeAndTurnsFrameCommentsIntoLocals) {
    const struct {
        const char* line;
        bool convertLocals;
        bool result;
        const char* normalised;
    } cases[] = {
        {"\tLI\tR1,5\t; comment", true, true, " LI R1,5"},
        {"L5  \t SJMP   L7   ", false, true, "L5 SJMP L7"},
        {"; int count -> BP-3", true, true, " LOCAL count,-3"},
        {"; char *p -> BP+4", true, true, " LOCAL *p,+4"}, // the last word, as written
        {"; int count -> BP-3", false, false, "; int count -> BP-3"},
        {";-> BP-3", true, false, ";-> BP-3"},
        {"; just a comment", true, false, "; just a comment"},
        {"", true, false, ""},
        {"\t; only a comment", true, false, ""},
        {"$SKIP R1", true, false, "$SKIP R1"},
        {"\t.dbline\t12", true, true, " .dbline 12"},
    };
    // In place, into a buffer that still holds a longer earlier line, and appended behind the
    // lines before it (which stay as they were).
    std::string buffer = "\tEARLIER\tLINE,LONGER,THAN,ANY,CASE\t; with a comment";
    std::string text = "before";
    for (const auto& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(NormalizeLine(line, c.convertLocals), c.result) << c.line;
        EXPECT_EQ(line, c.normalised) << c.line;
        EXPECT_EQ(NormalizeLine(std::string_view(c.line), buffer, c.convertLocals), c.result) << c.line;
        EXPECT_EQ(buffer, c.normalised) << c.line;
        // The text is never cleared between cases, so it has to be copied before each call to know
        // what must still stand in front. Lines that return false are appended too, in the form
        // the row gives.
        const std::string earlier = text;
        EXPECT_EQ(NormalizeLineAppending(c.line, text, c.convertLocals), c.result) << c.line;
        EXPECT_EQ(text, earlier + c.normalised) << c.line;
    }
}

TEST(OptimHelpers, OpcodesAreLookedUpInUpperCaseOnly) {
    EXPECT_EQ(LookupOpcode("LI"), OpLI);
    EXPECT_EQ(LookupOpcode("ROM"), 150);
    EXPECT_EQ(LookupOpcode("$LWBPSBI"), 146);
    EXPECT_EQ(LookupOpcode("XRET"), 76);
    EXPECT_EQ(LookupOpcode("lw"), 0);
    EXPECT_EQ(LookupOpcode("L"), 0); // a prefix of LI and LW, no mnemonic of its own
    EXPECT_EQ(LookupOpcode("LIX"), 0);
    EXPECT_EQ(LookupOpcode(""), 0);
    // The round trip fails if a number has no mnemonic that can be looked up, or if two numbers
    // share one, as the lookup could give back only one of them.
    for (int opcode = 1; opcode <= HighestOpcode; ++opcode)
        EXPECT_EQ(LookupOpcode(OpcodeMnemonic(opcode)), opcode) << OpcodeMnemonic(opcode);

    // A refused insert must leave nothing behind that a lookup could find. Storing "AB" passes
    // through "A", which must still answer 0 because no word ends there.
    MnemonicTrie trie;
    EXPECT_FALSE(trie.Insert("ab", 3));
    EXPECT_EQ(trie.Lookup("a"), 0);
    EXPECT_TRUE(trie.Insert("AB", 3));
    EXPECT_EQ(trie.Lookup("AB"), 3);
    EXPECT_EQ(trie.Lookup("A"), 0);
}

TEST(OptimHelpers, EveryOpcodeButThreeHasARow) {
    // The check inside the loop only rejects an unexpected opcode. The count makes sure that all
    // three exceptions are really met, so giving one of them a row fails the test as well.
    int withoutRow = 0;
    for (int opcode = 1; opcode <= HighestOpcode; ++opcode) {
        // Without a row an opcode is no jump and takes no words; every row takes at least one.
        if (!IsJumpOpcode(opcode) && InstructionSize(opcode, "R1", "") == 0) {
            ++withoutRow;
            EXPECT_TRUE(opcode == OpJZBUG || opcode == OpBSWAP || opcode == OpERROR) << OpcodeMnemonic(opcode);
        }
    }
    EXPECT_EQ(withoutRow, 3);
    for (int jump : std::initializer_list<int>{OpSJMP, OpJBNZ, OpLJMP, OpJBES, OpDJNZ, OpJRZ})
        EXPECT_EQ(IsJumpOpcode(jump), 1) << OpcodeMnemonic(jump);
    // XCALL, XRET and RJMP also move control, yet they must answer 0 here, so a caller looking for
    // every change of flow has to handle them separately. Numbers that are no opcode, such as -1,
    // answer 0 as well.
    for (int other : std::initializer_list<int>{OpNone, OpXRET, OpXCALL, OpRJMP, OpJZBUG, -1, 151})
        EXPECT_EQ(IsJumpOpcode(other), 0) << other;
}

// The rows sit on the edges of the short forms. LI takes one word for 255 but two for 256, for -1
// and for a symbol; XRET takes one word up to 6 and two from 7 or for a name. An operand can also
// matter by its mere presence: RDIO grows from one word to two when it has a second one.
TEST(OptimHelpers, InstructionSizeFollowsTheSizeRules) {
    const struct {
        int opcode;
        const char* operand1;
        const char* operand2;
        int size;
    } cases[] = {
        {OpLI, "R1", "255", 1},  {OpLI, "R1", "256", 2}, {OpLI, "R1", "-1", 2},
        {OpLI, "R1", "_sym", 2}, {OpCPI, "R1", "0", 1},  {OpADI, "R2", "-3", 2},
        {OpXRET, "", "", 1},     {OpXRET, "6", "", 1},   {OpXRET, "7", "", 2},
        {OpXRET, "n", "", 2},    {OpRDIO, "R1", "", 1},  {OpRDIO, "R1", "5", 2},
        {OpWRIO, "5", "R1", 2},  {OpDLI, "R1", "5", 3},  {OpLIW, "R1", "5", 2},
        {OpSJMP, "L5", "", 1},   {OpLJMP, "L5", "", 2},  {OpPseudoLWBPADI, "R1", "3", 2},
        {OpNone, "R1", "", 0},   {OpJZBUG, "L1", "", 0}, {151, "", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstructionSize(c.opcode, c.operand1, c.operand2), c.size)
            << OpcodeMnemonic(c.opcode) << " " << c.operand1 << "," << c.operand2;
}

TEST(OptimHelpers, MatchPatternFieldBindsOnFirstUseAndComparesAfter) {
    PatternBindings bindings;
    // The "!" field accepts a conditional jump and binds its inverse, not the text itself: JNZ
    // leaves "JZ" in slot 1. A later match inverts again and compares, so JNZ fits and JC does
    // not. SJMP has no inverse, so it fails and slot 2 stays unbound.
    EXPECT_TRUE(MatchPatternField("JNZ", 1, "!", bindings));
    ASSERT_TRUE(bindings[1].has_value());
    EXPECT_EQ(*bindings[1], "JZ");
    EXPECT_TRUE(MatchPatternField("JNZ", 1, "!", bindings));
    EXPECT_FALSE(MatchPatternField("JC", 1, "!", bindings));
    EXPECT_FALSE(MatchPatternField("SJMP", 2, "!", bindings));
    EXPECT_FALSE(bindings[2].has_value());

    EXPECT_TRUE(MatchPatternField("R1", 3, "%r", bindings));
    EXPECT_TRUE(MatchPatternField("R1", 3, "%r", bindings));
    EXPECT_FALSE(MatchPatternField("R2", 3, "%r", bindings));

    // Field number 0 accepts only empty text, whatever the pattern says, so even "R1" against "R1"
    // fails. Under another number a plain pattern is compared literally, with case, and binds
    // nothing.
    EXPECT_TRUE(MatchPatternField("", 0, "anything", bindings));
    EXPECT_FALSE(MatchPatternField("R1", 0, "R1", bindings));
    EXPECT_TRUE(MatchPatternField("R1", 4, "R1", bindings));
    EXPECT_FALSE(MatchPatternField("r1", 4, "R1", bindings));
    EXPECT_FALSE(bindings[4].has_value());

    // Each spelling needs a partner of its own, even where two name the same condition. If JC were
    // inverted to JB and JB to JAE, JC would come back as JAE and fail here.
    for (const char* jump : {"JB", "JC", "JZ", "JE", "JS", "JAE", "JNC", "JNZ", "JNE", "JNS"})
        EXPECT_EQ(InverseConditionalJump(InverseConditionalJump(jump)), jump);
}

// Three leading underscores are required, and a double underscore must follow further on:
// "___systable_io__3" has one, "___systable_io_3" does not.
TEST(OptimHelpers, SystemTableNamesNeedTheirDoubleUnderscore) {
    EXPECT_TRUE(IsSystemTableName("___systable_io__3"));
    EXPECT_TRUE(IsSystemTableName("___systable___"));
    EXPECT_FALSE(IsSystemTableName("___systable_io_3"));
    EXPECT_FALSE(IsSystemTableName("___systable"));
    EXPECT_FALSE(IsSystemTableName("__systable_a__b"));
}

// A register is named where a rename would replace it: the rename is the oracle.
TEST(OptimHelpers, OperandNamesRegisterWhereRenameReplacesIt) {
    const struct {
        const char* operand;
        int reg;
        bool names;
    } cases[] = {
        {"R4", 4, true},    {"R4L", 4, true},   {"R4H", 4, true},    {"DP0+R3", 3, true}, {"R1++", 1, true},
        {"_x+R2", 2, true}, {"DR4", 4, false},  {"R4LX", 4, false},  {"_R1x", 1, false},  {"R12", 1, false},
        {"R1L_", 1, false}, {"R4,R5", 5, true}, {"_R1+R1", 1, true}, {"R5", 4, false},    {"", 0, false},
        {"R", 0, false},    {"R4", 8, false},   {"R4", -1, false},   {"$R2", 2, false},   {".R2", 2, false},
    };
    // A name counts only as a whole word, with an optional L or H behind it, so R12 does not name
    // R1. The search must go on after a near miss: in "_R1+R1" the first is part of a symbol and
    // the second counts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operand);
        EXPECT_EQ(OperandNamesRegister(c.operand, c.reg), c.names);
        // Registers outside 0 to 7 are checked only for the answer false, without a rename. No
        // operand contains "#", so any replacement changes the text and the comparison cannot miss
        // one.
        if (c.reg >= 0 && c.reg < 8) {
            EXPECT_EQ(RenameInOperand(c.operand, "R" + std::to_string(c.reg), "#") != c.operand, c.names);
        }
    }
}

// "DP0+" is dropped and each BP gets a star unless it already has one: "DP0+BP-1" becomes "*BP-1",
// while "*BP+2" stays as it is.
TEST(OptimHelpers, MemoryAddressTextMarksEveryFrameBase) {
    const struct {
        const char* operand;
        const char* address;
    } cases[] = {
        {"BP-3", "*BP-3"},     {"DP0+R1", "R1"},          {"_x", "_x"}, {"*BP+2", "*BP+2"}, {"BPBP", "*BP*BP"},
        {"DP0+BP-1", "*BP-1"}, {"_a+BP+_b", "_a+*BP+_b"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoryAddressText(c.operand), c.address) << c.operand;
}

} // namespace
} // namespace qor

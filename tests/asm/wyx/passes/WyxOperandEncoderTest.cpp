/*
 * Checks how Wyx statements become instruction words, first whole statements and then single
 * operand fields. Encode lexes and splits one source line, encodes it against a table loaded for
 * the chosen chip mask, and returns the word with the errors collected so far. GenField is also
 * called directly, with a field code and a value, to pin down the bits and range of single fields.
 * Both work through a WyxTestLink, which carries the chip settings, location counter, symbols and
 * errors, so the settings must be in place before the call. A word comes back even after an error,
 * which is why word and messages are compared together.
 */
#include "asm/wyx/passes/WyxOperandEncoder.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxStatementFields.h"

#include "test_wyx_link.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

struct Encoded {
    uint32_t word;
    std::vector<std::string> errors;
};

// Lexes and encodes one statement the way pass 2 does.
Encoded Encode(const std::string& source, uint32_t chipClassMask = 0x1000, int32_t pc = 0,
               WyxTestLink* given = nullptr) {
    // Used when no link is given, so such a call starts with no symbols or errors left from
    // another. A given link keeps its errors from call to call.
    WyxTestLink local;
    WyxTestLink& link = given ? *given : local;
    link.state.chipClassMask = chipClassMask;
    link.state.locationCounter = pc;
    // Pass 2 has index 1, since passes are counted from 0.
    link.state.passIndex = 1;
    WyxInstructionIndex index;
    // Loaded on each call, because the mask decides which instructions exist: DPL is found with
    // 0x10 but not with 0x1000.
    index.LoadInstructionTable(chipClassMask);
    std::string label, opcode;
    std::vector<std::string> operands;
    const int count =
        SplitStatement(PrepareLine(link.state, link, WyxSourceLocation{}, source, false), label, opcode, operands, 6);
    const uint32_t word = EncodeInstruction(link, WyxSourceLocation{}, index, opcode, operands, count);
    return {word, link.errors};
}

using Errors = std::vector<std::string>;

struct EncodeCase {
    const char* source;
    uint32_t mask;
    int32_t pc;
    uint32_t word;
    Errors errors;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << '"' << Printable(c.source) << '"';
}

class WyxEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(WyxEncode, Statement) {
    const EncodeCase& c = GetParam();
    const Encoded e = Encode(c.source, c.mask, c.pc);
    EXPECT_EQ(e.word, c.word) << std::hex << e.word;
    EXPECT_EQ(e.errors, c.errors);
}

// A mnemonic missing from the loaded table gives this message first and "Unknown statement"
// second, with the word 0. An instruction of another chip and an invented name look the same here.
const std::string NotSupported = "Instruction not supported by current target configuration";

// An operand that is missing, undefined or of the wrong kind leaves the bare opcode, as in LI
// X1,FOO = F00000h without the X1 bit, while a value out of range leaves the register in place,
// F20000h. JE stores the distance from the next instruction in seven bits: from 100h, target 140h
// gives 140h - 101h = 3Fh, and 0C1h gives -64 = 40h. The range in its message is counted from the
// instruction itself, so these two targets are its limits, 64 and -63.
INSTANTIATE_TEST_SUITE_P(
    Cases, WyxEncode,
    ::testing::Values(EncodeCase{" LI X1, 5", 0x1000, 0, 0xF00000 | 0x20000 | 5, {}},
                      EncodeCase{" li x1,-1", 0x1000, 0, 0xF2FFFF, {}},
                      EncodeCase{" LI X1,FOO", 0x1000, 0, 0xF00000, {"FOO: Undefined symbol"}},
                      EncodeCase{" LI X1", 0x1000, 0, 0xF00000, {"Missing 2nd operand"}},
                      EncodeCase{" LI X1,0.5", 0x1000, 0, 0xF20000, {"Value out of range [-32768, 65535]"}},
                      EncodeCase{" L -R3,5", 0x1000, 0, 0x013005, {}},
                      EncodeCase{" L R3,*5,X2++", 0x1000, 0, 0x200498, {"X2++: not a valid field for 3rd operand"}},
                      EncodeCase{" L R8,5", 0x1000, 0, 0x200498, {"R8: not a valid register for 1st operand"}},
                      EncodeCase{" S R1,X3", 0x1000, 0, 0x200418 | 0x800 | 0xC000, {}},
                      EncodeCase{" DPL R7,10H,X1", 0x1000, 0, 0, {NotSupported, "DPL: Unknown statement"}},
                      EncodeCase{" DPL R7,10H,X1", 0x10, 0, 0x008800 | 0x1000 | 0x10 | 0x20000, {}},
                      EncodeCase{" FOO 1", 0x1000, 0, 0, {NotSupported, "FOO: Unknown statement"}},
                      EncodeCase{" JE X1,0,140H", 0x1000, 0x100, 0x82003F, {}},
                      EncodeCase{" JE X1,0,141H", 0x1000, 0x100, 0x820040, {"Jump out of range [-63, 64]"}},
                      EncodeCase{" JE X1,0,0C1H", 0x1000, 0x100, 0x820040, {}},
                      EncodeCase{" JE X1,0,0C0H", 0x1000, 0x100, 0x82003F, {"Jump out of range [-63, 64]"}},
                      EncodeCase{" ADIMOD X1,1,2048", 0x1000, 0, 0xE2B001, {}},
                      EncodeCase{" ADIMOD X1,1,3", 0x1000, 0, 0xE21001, {"Modulo should be power of two"}},
                      EncodeCase{" ADIMOD X1,1,4096", 0x1000, 0, 0xE2B001, {"Max modulo = 1024"}},
                      EncodeCase{" ADIMOD X1,1,1", 0x1000, 0, 0xE21001, {"Modulo cannot be less than 2"}},
                      EncodeCase{" ADIMOD X1,1,6", 0x1000, 0, 0xE21001, {"Modulo should be power of two"}},
                      EncodeCase{" RSHL R3,X4", 0x10, 0, 0x30B319, {}},
                      EncodeCase{" RSHL R3,X4,X4", 0x10, 0, 0x30B319, {"Invalid Syntax for RSHL: R[0..7],X4"}},
                      EncodeCase{" DPMAC R7,*X1,R6", 0x10, 0, 0x30B111, {}},
                      EncodeCase{" DPMAC R7,*X1,*X2", 0x10, 0, 0x30B511, {}},
                      EncodeCase{" DPSOFN R6,*X1,*X2,X4,R7", 0x10, 0, 0x30B61E, {}},
                      EncodeCase{" IRET", 0x1000, 0, 0x2004C0, {}},
                      EncodeCase{" IRET 1", 0x1000, 0, 0x2004C0, {"1: Undefined symbol"}}));

struct FieldCase {
    int code;
    int32_t value;
    uint32_t mask;
    uint32_t flags;
    uint32_t bits;
    Errors errors;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << "code " << c.code << " value " << c.value;
}

class WyxGenField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(WyxGenField, Bits) {
    const FieldCase& c = GetParam();
    WyxTestLink link;
    link.state.chipClassMask = c.mask;
    link.state.chipFlags = c.flags;
    // Jump fields measure from the next address, so the cases for codes 11 and 18 are written
    // around 0x101.
    link.state.locationCounter = 0x100;
    // The streamed call runs only if the comparison fails, and then adds its errors a second time,
    // so an error mismatch that follows may be only an effect of the first failure.
    EXPECT_EQ(GenField(link, WyxSourceLocation{}, c.code, c.value, 1), c.bits)
        << std::hex << GenField(link, WyxSourceLocation{}, c.code, c.value, 1);
    EXPECT_EQ(link.errors, c.errors);
}

// With mask 0x10, code 0 folds 1000h-17ffh onto the upper half of the field: 1234h gives 234h +
// 800h = A34h. In code 8, -512 and 512 share their low ten bits, so only the range check tells
// them apart. Code 11 shifts the distance by 11: 15 gives 7800h. Code 28 stores the count less
// one, so 4 gives 3 << 11 = 1800h, and code 29 stores the negated value, 5 becoming FFBh. Codes 4
// and 27 report a misaligned address and still return it rounded down.
INSTANTIATE_TEST_SUITE_P(
    Cases, WyxGenField,
    ::testing::Values(
        FieldCase{0, 0xFFF, 0x1000, 0, 0xFFF, {}}, FieldCase{0, 0x1000, 0x1000, 0, 0x000, {"Address out of range"}},
        FieldCase{0, 0x1234, 0x10, 0, 0xA34, {}},
        FieldCase{0, 0x800, 0x10, 0, 0x800, {"Address out of range, valid addresses = 0-7ffh and 1000h-17ffh"}},
        FieldCase{1, 0x7FF, 0x1000, 0, 0x87FF, {}}, FieldCase{4, 0x101, 0x1000, 0, 0x100, {"Address should be even"}},
        FieldCase{5, 0x801, 0x1000, 0, 0x8800, {"Address not in local RAM (0-7ffh)", "Address should be even"}},
        FieldCase{8, -512, 0x1000, 0, 0x10000, {}}, FieldCase{8, 0xFE00, 0x1000, 0, 0x10000, {}},
        FieldCase{8, 512, 0x1000, 0, 0x10000, {"Constant out of range [0,1FF][FE00, FEFF]"}},
        FieldCase{10, -8, 0x1000, 0, 0x80000, {}}, FieldCase{11, 0x101 + 15, 0x1000, 0, 0x7800, {}},
        FieldCase{11, 0x101 + 16, 0x1000, 0, 0x8000, {"Jump out of range [-15, 16]"}},
        FieldCase{17, 3, 0x1000, 0, 0xC000, {}},
        FieldCase{17, 4, 0x1000, 0, 0, {"Sync bus register out of range [0, 3]"}},
        FieldCase{17, 7, 0x1000, 0x80, 0x1C000, {}}, FieldCase{18, 0x101 - 128, 0x1000, 0, 0x80, {}},
        FieldCase{22, 64, 0x1000, 0, 0x800, {}},
        FieldCase{22, 48, 0x1000, 0, 0, {"BRS table size should be power of two"}},
        FieldCase{22, 512, 0x1000, 0, 0, {"BRS table size out of range [32, 256]"}},
        FieldCase{27, 0x7FE, 0x1000, 0, 0x7FC, {"Address should be multiple of 4"}},
        FieldCase{28, 4, 0x1000, 0, 0x1800, {}}, FieldCase{28, 1, 0x1000, 0x80, 0, {"SOUTM count out of range [1, 8]"}},
        FieldCase{29, 5, 0x1000, 0, 0xFFB, {}}, FieldCase{30, 5, 0x1000, 0, 0, {"Internal GenField error"}},
        FieldCase{31, 0x10, 0x10, 0, 0x10010, {}}, FieldCase{32, 0, 0x1000, 0, 0, {"Internal GenField error"}}));

TEST(WyxGenField, KyvReferencesOnlyInSixteenBitValues) {
    WyxTestLink link;
    // The last argument is the relocation class; the negative one marks a Kyv reference here,
    // where the table above passes 1. Code 12 refuses it and gives no bits, while code 13 lets the
    // value through.
    EXPECT_EQ(GenField(link, WyxSourceLocation{}, 12, 0x10, -5), 0u);
    EXPECT_EQ(link.errors, Errors{"Argument cannot be a Kyv variable reference"});
    link.errors.clear();
    EXPECT_EQ(GenField(link, WyxSourceLocation{}, 13, 0x10, -5), 0x10u);
    EXPECT_TRUE(link.errors.empty());
}

TEST(WyxEncode, KeepsTheRelocationOfTheOperand) {
    WyxTestLink link;
    const int32_t kyvArea = static_cast<int32_t>(0x80030000u);
    link.symbols[":K"] = WyxValue{AsmValue::FromInt(0x10), kyvArea};
    // Filled beforehand to prove that encoding replaces the name and does not merely leave an
    // earlier one standing.
    link.state.pendingRelocationName = "stale";
    const Encoded e = Encode(" LI X1,:K", 0x1000, 0, &link);
    EXPECT_EQ(e.word, 0xF20010u);
    EXPECT_TRUE(e.errors.empty());
    EXPECT_EQ(link.state.pendingRelocationName, ":K");
    EXPECT_EQ(link.state.pendingRelocationClass, kyvArea);
    EXPECT_EQ(link.state.pendingMessage, "");

    // The same symbol is refused as a jump target. Errors gather in the shared link, so the last
    // entry is the one to look at.
    const Encoded jump = Encode(" JMP :K", 0x1000, 0, &link);
    EXPECT_EQ(jump.errors.back(), "Argument cannot be a Kyv variable reference");
}

} // namespace
} // namespace qor

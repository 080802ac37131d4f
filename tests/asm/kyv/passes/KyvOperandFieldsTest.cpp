/*
 * Calls the encoder's field and operand routines directly and checks the bits they return, the
 * request they fill in and the diagnostics they raise. A Fields object supplies a fresh assembler
 * with the state these routines read: location counter, areas, symbols, the flags of '$' and the
 * module switches. That state has to be set before the call under test. The request and the
 * message list persist between calls on one object, so the table tests create a new one per case,
 * while the sequential tests read the last message right after the call that caused it.
 */
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "support/KyvPartsRig.h"

#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/passes/KyvEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::test {
namespace {

// The encoder of a fresh assembler, with the run state a statement's fields read set up.
struct Fields {
    // The order of these members matters: the parts come from the rig and the encoder comes from
    // the parts, so each reference needs the one above it.
    KyvPartsRig rig{""};
    KyvAssemblerParts& a = rig.Parts();
    KyvEncoder& encoder = *a.encoder;
    FieldRequest request;

    // The location counter stands at pc words (CODE, no '$' yet).
    void SetPc(int32_t pc) { a.segments->AdvanceWords(KyvSourceLocation{}, pc); }
    // Returns the number of the new area. Callers shift it left by 16 to place it in a symbol's
    // flags, next to AreaRelative.
    int32_t AddArea(const char* name) { return a.segments->Areas().Add(name, false, true); }
    void Define(const char* name, int32_t value, uint32_t flags) {
        a.symbolTable->Records().Define(name, value, flags, 0);
    }
    // These flags say which area the current location belongs to; the jump fields compare a
    // target's area with it.
    void SetDollarFlags(uint32_t flags) { a.symbolTable->EnterDollar().flags = flags; }

    // The diagnostics without the file and line head.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        // Keeps the text after the first "): ", so a reported line must carry that head. The +3
        // steps over the separator itself.
        for (const std::string_view line : a.reporter->Lines())
            out.emplace_back(line.substr(line.find("): ") + 3));
        return out;
    }
    // Gives the newest diagnostic, or an empty string when there is none, which lets the tables
    // use "" for a case that must stay silent.
    std::string Message() const {
        const auto all = Messages();
        return all.empty() ? std::string() : all.back();
    }
};

TEST(KyvGenField, RangesAndFits) {
    struct Case {
        int code;
        int32_t value;
        uint32_t flags;
        // A 64-bit type keeps a full field such as 0xFFFFFFFF positive and comparable with the
        // value GenField returns.
        int64_t bits;
        int32_t extraWord;
        const char* message;
    };
    // Values for the extra word sit in the upper 16 bits: code 3 negates 5 to FFFB and returns
    // 0xFFFB0000. Code 5 splits 0x12345 into 2345 above and 1 below. An out-of-range value is
    // reported, yet some codes still return its truncated bits: -129 is FFFFFF7F, which leaves 7F.
    // Codes 1 and 16 instead answer FieldDoesNotFit without a diagnostic.
    const Case cases[] = {
        {1, 256, 1, FieldDoesNotFit, 0, ""},
        {1, -1, 1, FieldDoesNotFit, 0, ""},
        {1, 255, 1, 0xFF, 0, ""},
        {0, -1, 1, 0xFF, 0, ""},
        {0, -129, 1, 0x7F, 0, "Constant out of range: (FFFFFF7FH) [-80H:0FFH]"},
        {2, -32768, 1, 0x80000000, 1, ""},
        {2, -32769, 1, 0x7FFF0000, 1, "Constant out of range: (FFFF7FFFH) [-8000H:0FFFFH]"},
        {3, 5, 1, 0xFFFB0000, 1, ""},
        {5, 0x12345, 1, 0x23450001, 3, ""},
        {5, 0x80000, 1, 0x00000000, 3, "Constant out of range: (80000H) [0:7FFFFH]"},
        {6, -1, 1, 0xFFFFFFFF, 2, ""},
        {7, 0x8000, 1, 0, 1, "Constant out of range [0:7FFFH]"},
        {8, 0x10000, 1, 0, 1, "Address out of range [0:0FFFFH]"},
        {9, 0x100, 1, 0x00, 0, "Direct IRAM address out of range: (100H) [0:0FFH]"},
        {10, 0x12, 1, 0x120000, 0, ""},
        {11, 0x100, 1, 0, 0, "Port address out of range: (100H) [0:0FFH]"},
        {15, 8, 1, 0, 0, "Bit out of range [0:7]"},
        {16, 6, 1, 6, 0, ""},
        {16, 7, 1, FieldDoesNotFit, 0, ""},
        {17, 16, 1, 0, 0, "Shift count out of range [0:15]"},
        {18, 5, 1, 5, 0, ""},
        {21, 0x12345, 1, 0x23450001, 1, ""},
        {21, -1, 1, 0xFFFFFFFF, 1, "Constant out of range: (FFFFFFFFH) [0H:07FFFFH]"},
        {19, 1, 1, 0, 0, "Internal GenField error"},
    };
    for (const Case& c : cases) {
        // A fresh object per case keeps an earlier diagnostic or extra word kind from being taken
        // for the result of this one.
        Fields f;
        EXPECT_EQ(f.encoder.GenField(f.request, c.code, c.value, c.flags, "X"), c.bits) << c.code << " " << c.value;
        EXPECT_EQ(f.request.extraWordKind, c.extraWord) << c.code << " " << c.value;
        EXPECT_EQ(f.Message(), c.message) << c.code << " " << c.value;
    }
}

TEST(KyvGenField, RegistersAndRelocation) {
    Fields f;
    // Register operands are reported but still encoded: the field receives the register's number,
    // for example 4 for dr2, shifted to where that code places its value.
    EXPECT_EQ(f.encoder.GenField(f.request, 1, 3, 0x51, "R3"), 3);
    EXPECT_EQ(f.Message(), "Loading register with address from register");
    EXPECT_EQ(f.encoder.GenField(f.request, 4, 4, 0x51, "dr2"), 0x40000);
    EXPECT_EQ(f.Message(), "Using register address as constant");
    EXPECT_EQ(f.encoder.GenField(f.request, 11, 3, 0x51, "R3"), 0x30000);
    EXPECT_EQ(f.Message(), "Invalid use of register");

    // Relocatable assembly: 8-bit values must lie in internal RAM.
    Fields r;
    r.a.data.switches.relocatable = true;
    r.encoder.GenField(r.request, 0, 4, 0x80010000, "L");
    EXPECT_EQ(r.Message(), "No relocation allowed for 8 bit values, except in iram");
    // Labels of the iram and fixi areas are internal-RAM values.
    Fields areas;
    areas.a.data.switches.relocatable = true;
    // The text area is added first so that iram and fixi get other numbers; the label rejected at
    // the end has 0 in the area bits of its flags.
    areas.AddArea("text");
    const uint32_t iram = SymbolFlag::AreaRelative | static_cast<uint32_t>(areas.AddArea("iram")) << 16;
    const uint32_t fixi = SymbolFlag::AreaRelative | static_cast<uint32_t>(areas.AddArea("fixi")) << 16;
    areas.encoder.GenField(areas.request, 0, 4, iram, "IRAMLABEL");
    areas.encoder.GenField(areas.request, 0, 4, fixi | SymbolFlag::InternalRam, "FIXILABEL");
    // An external symbol passes as an 8-bit value without complaint, since its final address is
    // not known during assembly.
    areas.encoder.GenField(areas.request, 0, 4, 0x4, "EXT");
    areas.encoder.GenField(areas.request, 9, 4, iram, "IRAMLABEL");
    EXPECT_TRUE(areas.Messages().empty());
    areas.encoder.GenField(areas.request, 0, 4, 0x80000000, "TEXTLABEL");
    EXPECT_EQ(areas.Message(), "No relocation allowed for 8 bit values, except in iram");
    // The second object goes on from here: its relocatable switch is still set, and code 9
    // questions a plain number but rejects a label outside internal RAM.
    r.encoder.GenField(r.request, 9, 5, 1, "5");
    EXPECT_EQ(r.Message(), "Not a specific IRAM address, is this the intent ?");
    r.encoder.GenField(r.request, 9, 5, 0x80010000, "L");
    EXPECT_EQ(r.Message(), "Invalid IRAM address");
    // SBI's negating field: a relocatable value is kept and marked for subtraction.
    EXPECT_EQ(r.encoder.GenField(r.request, 3, 0x10, 0x80010000, "L"), 0x100000);
    EXPECT_TRUE(r.request.negatedRelocation);
}

TEST(KyvGenField, ShortJumps) {
    Fields f;
    // With fixing enabled, an out-of-range short jump is also recorded in the reporter's list of
    // jump fixes, which must still be empty after the two jumps that reach.
    f.a.data.options.jumpFix = 1;
    f.SetPc(0x100);
    // The displacement counts from the word after the jump: 0x180 - 0x101 = 0x7F is the farthest
    // forward, and 0x81 - 0x101 = -128, stored as 0x80, the farthest back.
    EXPECT_EQ(f.encoder.GenField(f.request, 13, 0x180, 1, "L"), 0x7F);
    EXPECT_EQ(f.encoder.GenField(f.request, 13, 0x81, 1, "L"), 0x80);
    EXPECT_TRUE(f.Messages().empty());
    EXPECT_TRUE(f.a.reporter->JumpFixes().empty());
    // One word too far gives 128, whose low byte is the same 0x80 as for -128. The returned bits
    // alone cannot show the failure, so the diagnostic has to.
    EXPECT_EQ(f.encoder.GenField(f.request, 13, 0x181, 1, "L"), 0x80);
    EXPECT_EQ(f.Message(), "Jump out of range: (128) [-128:+127]");
    EXPECT_EQ(f.a.reporter->JumpFixes().size(), 1u);
    f.encoder.GenField(f.request, 13, 0x80, 1, "L");
    EXPECT_EQ(f.Message(), "Jump out of range: (-129) [-128:+127]");

    Fields n;
    n.SetPc(0x10);
    // Code 12 reaches forward only and stores the distance less 2: from 0x10, target 0x12 gives 0
    // and 0x21 gives 15. The message counts from the jump itself, so 0x22 is reported as 18.
    EXPECT_EQ(n.encoder.GenField(n.request, 12, 0x12, 1, "L"), 0);
    EXPECT_EQ(n.encoder.GenField(n.request, 12, 0x21, 1, "L"), 15);
    EXPECT_TRUE(n.Messages().empty());
    n.encoder.GenField(n.request, 12, 0x22, 1, "L");
    EXPECT_EQ(n.Message(), "Jump out of range: (18) [+2: +17]");
}

TEST(KyvGenField, LongJumpsAndTargets) {
    Fields f;
    f.SetPc(0x100);
    // A long jump is two words, so its displacement counts from 0x102: 0x90 - 0x102 = -0x72, which
    // is FF8E in the upper half.
    EXPECT_EQ(f.encoder.GenField(f.request, 14, 0x90, 1, "L"), 0xFF8E0000);
    EXPECT_EQ(f.request.extraWordKind, 1);
    f.encoder.GenField(f.request, 14, 0x90, 0x4, "EXT");
    EXPECT_EQ(f.Message(), "No external allowed");
    f.encoder.GenField(f.request, 13, 0x90, 0x80010000, "L");
    // This message is searched for among all diagnostics, so the test does not depend on its being
    // the last one.
    const auto messages = f.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "No relocation allowed"), messages.end());

    Fields r;
    r.a.data.switches.relocatable = true;
    // The current location is put in area 1. A target must then be in area 1 as well: a plain
    // number and a label of area 2 are both refused.
    r.SetDollarFlags(0x80010000);
    r.encoder.GenField(r.request, 14, 0x90, 1, "5");
    EXPECT_EQ(r.Message(), "Absolute Address not allowed");
    r.encoder.GenField(r.request, 14, 0x90, 0x80020000, "OTHER");
    EXPECT_EQ(r.Message(), "Intersegment call/jump not allowed");
    r.encoder.GenField(r.request, 13, 0x10, 0x80020000, "OTHER");
    EXPECT_EQ(r.Message(), "Intersegment scall/sjump not allowed");
    const size_t before = r.Messages().size();
    int32_t value = 0;
    uint32_t kind = 0;
    r.Define("HERE", 0x20, 0x80010000);
    // Evaluate leaves the symbol's name behind as the relocation to apply, so it has to run before
    // GenField for the clearing to be visible. The counter is at 0, which makes the short
    // displacement 0x20 - 1 = 0x1F.
    ASSERT_TRUE(r.a.evaluator->Evaluate(KyvSourceLocation{}, "HERE", value, kind, false));
    EXPECT_EQ(r.a.evaluator->RelocationName(), "HERE");
    EXPECT_EQ(r.encoder.GenField(r.request, 13, value, kind, "HERE"), 0x1F);
    EXPECT_EQ(r.Messages().size(), before);
    // The field is relative to the program counter: nothing for the linker to relocate.
    EXPECT_EQ(r.a.evaluator->RelocationName(), "");
}

TEST(KyvAddressing, DataPointer) {
    struct Case {
        const char* text;
        // Selects the register-pair form, which packs its bits differently and accepts neither
        // auto-increment nor a displacement.
        bool pair;
        uint32_t bits;
        const char* message;
    };
    // In the single-register form the displacement fills the low four bits, hence its limit of 15:
    // DP0+R2++3 gives 0x63, with 3 at the bottom and the index and increment bits above. In the
    // pair form DP1 gives 4 and R3 adds 3, making 7. A relocatable displacement is reported but
    // still encoded.
    const Case cases[] = {
        {"DP1", false, 0x1000, ""},
        {"DP1", true, 4, ""},
        {"DP0+R2++3", false, 0x63, ""},
        {"DP1+R3", true, 7, ""},
        {"DP0+R4", false, 0, "Invalid index register"},
        {"DP0+R1++", true, 0, "No AutoIncrement with DREG"},
        {"DP0+R1+1", true, 0, "Only Zero Offset for DREG"},
        {"DP0+16", false, 0, "Disp out of range [0:15]"},
        {"DP0+NOPE", false, 0, "Cannot evaluate disp"},
        {"DP0+LBL", false, 3, "Disp cannot be relocatable"},
        {"DX0", false, 0, "Invalid DPx"},
        {"DP", false, 0, "Operand syntax"},
        {"DP0R1", false, 0, "Syntax error"},
    };
    for (const Case& c : cases) {
        Fields f;
        f.Define("LBL", 3, 0x80010000);
        EXPECT_EQ(f.encoder.EncodeDpOperand(f.request, c.text, c.pair), c.bits) << c.text;
        EXPECT_EQ(f.Message(), c.message) << c.text;
        // No data pointer operand asks for an extra word, not even after an error.
        EXPECT_EQ(f.request.extraWordKind, 0) << c.text;
    }
}

TEST(KyvAddressing, RegisterPairsStackAndBase) {
    struct Case {
        int parser; // 0 indexed, 1 pair with displacement, 2 LWIS, 3 STWIS, 4 base pointer
        const char* text;
        uint32_t bits;
        int32_t relocationExtra;
        const char* message;
    };
    // The expected bits are written as the parts of the second word, shifted into the upper half.
    // In the indexed forms the pointer register starts at bit 8 of that word and the offset
    // register three bits higher. A displacement goes into the low byte, and its presence sets
    // relocationExtra to 0x4000. In the stack forms R2-4 stores -4 as FC, and LWIS with ++ adds
    // 0x4000.
    const Case cases[] = {
        {0, "DR3+R2++", uint32_t(3 | 2 << 3 | 1 << 6) << 24, 0, ""},
        {0, "DR3++", 3u << 24, 0, "Auto-increment without offset register. ++ ignored"},
        {0, "DR1-1", 0, 0, "Invalid disp [0, +255]"},
        {0, "DR1+5", (1u << 8 | 5) << 16, 0x4000, ""},
        {0, "DR1+R3+2", (uint32_t(1 | 3 << 3) << 8 | 2) << 16, 0x4000, ""},
        {0, "DR1+R8", 0, 0, "Invalid offset register"},
        {0, "DR8", 0, 0, "Invalid address pointer register"},
        {0, "DR1*2", 0, 0, "Syntax Error"},
        {0, "X", 0, 0, "Syntax Error"},
        {1, "DR2+4", (0x42u << 8 | 4) << 16, 0x4000, ""},
        {1, "DR2", 0x42u << 24, 0, ""},
        {1, "DR2+", 0, 0, "Syntax Error"},
        {1, "DR2+Y", 0, 0, "Cannot evaluate disp"},
        {2, "R3++", (0x300u | 0x4000) << 16, 0, ""},
        {3, "R2-4", (0xFCu | 2 << 8 | 0x8000) << 16, 0, ""},
        {2, "R1+200", 0, 0, "disp out of range [-128, 127]"},
        {2, "R9", 0, 0, "Invalid register"},
        {2, "R1+R2", 0, 0, "Invalid disp"},
        {4, "BP-2+X", 8u << 16, 0, ""},
        {4, "BP-3", 0xFFFD0000, 0, ""},
        {4, "BP", 0, 0, ""},
        {4, "SP+1", 0, 0, "Syntax Error"},
        {4, "BP+NOPE", 0, 0, "Invalid disp"},
    };
    for (const Case& c : cases) {
        Fields f;
        // X is defined as 10 for all cases, so BP-2+X resolves to 8, while Y and NOPE stay
        // undefined on purpose.
        f.Define("X", 10, 1);
        uint32_t bits = 0;
        switch (c.parser) {
        case 0:
            bits = f.encoder.EncodeIndexedOperand(f.request, c.text);
            break;
        case 1:
            bits = f.encoder.EncodeDrOperand(f.request, c.text);
            break;
        case 2:
            bits = f.encoder.EncodeStackOperand(f.request, "LWIS", c.text);
            break;
        case 3:
            // The mnemonic is given in lower case here and upper case above, so the choice between
            // load and store must not depend on case.
            bits = f.encoder.EncodeStackOperand(f.request, "stwis", c.text);
            break;
        default:
            bits = f.encoder.EncodeBpOperand(f.request, c.text);
            break;
        }
        EXPECT_EQ(bits, c.bits) << c.text;
        // The extra word is requested even when the operand is rejected, so the statement keeps
        // its two-word size after an error.
        EXPECT_EQ(f.request.extraWordKind, 1) << c.text;
        EXPECT_EQ(f.request.secondWordRelocationExtra, c.relocationExtra) << c.text;
        EXPECT_EQ(f.Message(), c.message) << c.text;
    }
    Fields f;
    f.Define("X", 10, 1);
    // Folding rewrites the operand text with its computed displacement, -2 + 10 = +8. Text that
    // cannot be evaluated, or that does not start from BP, comes back unchanged.
    EXPECT_EQ(f.encoder.FoldBpOperand("BP-2+X"), "BP+8");
    EXPECT_EQ(f.encoder.FoldBpOperand("BP-12"), "BP-12");
    EXPECT_EQ(f.encoder.FoldBpOperand("BP+NOPE"), "BP+NOPE");
    EXPECT_EQ(f.encoder.FoldBpOperand("X"), "X");
}

} // namespace
} // namespace qor::test

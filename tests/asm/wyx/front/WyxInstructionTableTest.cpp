/*
 * Checks the fixed table of Wyx instruction forms and the hashed index built over it. Records in
 * the table may share a mnemonic, and each points to operand lists already expanded into pairs of
 * token and bits. LoadInstructionTable fills the index for one chip class mask, and look-ups then
 * answer for that class alone, with null for a mnemonic the class lacks. Counts, order and
 * encodings are pinned as literals, so adding or moving a form means changing the figures here as
 * well.
 */
#include "asm/wyx/front/WyxInstructionTable.h"
#include "asm/wyx/front/WyxInstructionIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace qor {
namespace {

// The text is split at white space, so ARQB+1 counts as one mnemonic, and each piece before the
// last must end in a space or two names would run together at the join.
const char* const MnemonicsInOrder =
    "L S CL CS DPL DPS JE JNE JA JBE LI ANI ADI SBI ADIMOD LWS LP NOTCH BP HP EG LOOP SOUTM INTERP ARQ "
    "ADARJ DMUL DMAC DADD DSUB MAC PHICALC ADD ADA SUB SBA MUL LIF LW STW SOUT SCAP JNAND JAND JC JNC LIW "
    "JBZ JBNZ CALL DJNZ JXZ JXNZ INC DEC NEG NOT DINC DNEG DNOT ARQB ARQB+1 JMP CADD CSUB CMUL CMAC AND OR "
    "XOR ADC SHR SHL RR RL SAR LWL STWL SL LL AOUT CWD HUF MAC4 FLOAT FIX RET AIN RCAP BRS IRET EI DI EHWA "
    "SETBASE RSHL RSAR EXP LN DIV COS SIN DPMAC DPMUL DPADD DPSUB DPNEG SUMN SQSUMN MACN CMACN SUMN_MOD "
    "SQSUMN_MOD MACN_MOD CMACN_MOD DPMACN DPSQSUMN DPSUMN POLY DPPOLY VCOPY SVADD SVSUB SVMUL SVMAC BITREV "
    "VADD VSUB VMUL VMAC VNMAC VLINCOMB VADDSAT VCADD VCSUB VCNEG VCOPY_MOD VCMUL VDPADD VDPSUB VDPNEG "
    "VDPMUL VDPMAC VDPNMAC FILTER VLP1 VHP1 DPSOFN VMACLAT1 VNMACLAT1 VMACLAT2 ADDRINC MIX8 VADD_MOD "
    "VSUB_MOD SVADD_MOD SVSUB_MOD VMAC_MOD VMUL_MOD SVMAC_MOD SVMUL_MOD";

TEST(WyxInstructionTable, HasEveryFormAndMnemonicInOrder) {
    const auto& table = WyxInstructionTable();
    EXPECT_EQ(table.size(), 226u);
    std::vector<std::string> firstSeen;
    std::set<std::string> names;
    // insert yields true at the first sight of a name, so further forms of a mnemonic leave the
    // order alone: 226 forms shrink to 161 names.
    for (const WyxInstruction& record : table)
        if (names.insert(record.mnemonic).second)
            firstSeen.push_back(record.mnemonic);
    EXPECT_EQ(names.size(), 161u);
    std::istringstream expected(MnemonicsInOrder);
    std::vector<std::string> expectedOrder;
    for (std::string word; expected >> word;)
        expectedOrder.push_back(word);
    EXPECT_EQ(firstSeen, expectedOrder);
}

TEST(WyxInstructionTable, ExpandsOperandLists) {
    const auto& table = WyxInstructionTable();
    const WyxInstruction& l = table[0];
    EXPECT_EQ(l.mnemonic, "L");
    EXPECT_EQ(l.opcodeTemplate, 0u);
    // -2*Xn for n = 1..7 comes last in the third list: 0x300000 + n * 0x20000.
    const WyxOperandList& third = *l.operands[2];
    ASSERT_GE(third.size(), 2u);
    EXPECT_EQ(third[third.size() - 2].token, "-2*X7");
    EXPECT_EQ(third[third.size() - 2].bits, 0x3E0000u);
    // One empty token, five groups of seven and the closing "%" make 37 entries, which puts
    // "-2*X7" at index 35.
    EXPECT_EQ(third.size(), 1u + 5 * 7 + 1);
    EXPECT_EQ(third.front().token, "");
    EXPECT_EQ(third.back().token, "%");
    const WyxOperandList& first = *l.operands[0];
    EXPECT_EQ(first[11].token, "-R3");
    // 0x13000 is 0x10000 + 3 * 0x1000, with the 3 of R3 in the fourth hex digit.
    EXPECT_EQ(first[11].bits, 0x13000u);

    for (const WyxInstruction& record : table) {
        if (record.mnemonic != "DPSOFN")
            continue;
        EXPECT_TRUE(record.IsVectorForm());
        EXPECT_EQ(record.VectorSyntax(), 0x6B875u);
    }
}

TEST(WyxInstructionIndex, SelectsFormsByChipClass) {
    WyxInstructionIndex index;
    index.LoadInstructionTable(0x1000);
    EXPECT_EQ(index.FindInstruction("DPL"), nullptr);
    EXPECT_EQ(index.FindInstruction("DMUL"), nullptr);
    ASSERT_NE(index.FindInstruction("LI"), nullptr);
    EXPECT_EQ(index.FindInstruction("LI")->opcodeTemplate, 0xF00000u);
    EXPECT_EQ(index.FindInstruction("li"), nullptr); // the hash is taken over the text as written

    index.LoadInstructionTable(0x04); // QORB630
    EXPECT_NE(index.FindInstruction("DMUL"), nullptr);
    EXPECT_EQ(index.FindInstruction("AOUT")->opcodeTemplate, 0x200598u);

    index.LoadInstructionTable(0x10);
    ASSERT_NE(index.FindInstruction("DPL"), nullptr);
    EXPECT_EQ(index.FindInstruction("DPS")->opcodeTemplate, 0x008801u);

    // Forms are counted by address in the chain of their mnemonic. The load before this has to
    // replace the earlier ones: if it added to them, LI would be counted again and the sum would
    // pass 226.
    size_t indexed = 0;
    for (const WyxInstruction& record : WyxInstructionTable()) {
        const auto& chain = index.Chain(record.mnemonic);
        indexed += static_cast<size_t>(std::count(chain.begin(), chain.end(), &record));
    }
    EXPECT_EQ(indexed, 226u); // every form exists on the extended classes
}

TEST(WyxInstructionIndex, BucketHash) {
    // A single letter hashes to its own character code, since 0x4C is 76 and stays below 251.
    EXPECT_EQ(WyxInstructionIndex::Bucket("L"), size_t{0x4C});
    // "LI": (0x4C * 16 + 0x49) = 0x509 = 1289; 1289 mod 251 = 34.
    EXPECT_EQ(WyxInstructionIndex::Bucket("LI"), size_t{34});
}

} // namespace
} // namespace qor

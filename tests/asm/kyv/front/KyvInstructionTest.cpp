// The Kyv instruction table and the forms a run's keyword tables hold of it for each chip.
#include "support/KyvAssembly.h"
#include "support/KyvFrontParts.h"

#include "asm/kyv/front/KyvInstruction.h"
#include "common/ChipClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace qor::test {
namespace {

std::string Mnemonic(const Asm16Instruction& record) {
    return std::string(record.mnemonic, strnlen(record.mnemonic, sizeof record.mnemonic));
}

std::vector<std::string> Tokens(const Asm16OperandEntry* list) {
    std::vector<std::string> tokens;
    for (int i = 0; i < 32 && std::string(list[i].token) != OperandListEnd; ++i)
        tokens.emplace_back(list[i].token);
    return tokens;
}

TEST(InstructionTable, CountsAndShape) {
    const auto table = Asm16InstructionTable();
    EXPECT_EQ(table.size(), 271u);

    std::set<std::string> mnemonics;
    std::set<const Asm16OperandEntry*> lists;
    std::set<std::string> cSupport;
    std::string previous;
    const std::set<uint32_t> masks = {0x1000, 0x2F, 0x10, 0x21, 0x1E};
    for (size_t i = 0; i < table.size(); ++i) {
        const Asm16Instruction& record = table[i];
        const std::string name = Mnemonic(record);
        ASSERT_FALSE(name.empty());
        EXPECT_LE(name.size(), 6u) << name;
        // The forms of one mnemonic stand together and agree on id and size class.
        if (name != previous) {
            EXPECT_TRUE(mnemonics.insert(name).second) << name << " is not contiguous";
        } else {
            EXPECT_EQ(record.id, table[i - 1].id) << name;
            EXPECT_EQ(record.sizeClass, table[i - 1].sizeClass) << name;
        }
        previous = name;
        EXPECT_TRUE(masks.count(record.targetMask)) << name;
        EXPECT_GE(record.sizeClass, 1u);
        EXPECT_LE(record.sizeClass, 8u);
        for (const Asm16OperandEntry* list : record.operands) {
            ASSERT_NE(list, nullptr);
            lists.insert(list);
        }
        if (record.cSupport)
            cSupport.insert(name);
    }
    EXPECT_EQ(mnemonics.size(), 190u);
    EXPECT_EQ(lists.size(), 39u);
    // The encoder compares a token as all eight bytes: each is zero after the token's end.
    for (const Asm16OperandEntry* list : lists) {
        for (const Asm16OperandEntry* entry = list;; ++entry) {
            const size_t length = strnlen(entry->token, sizeof entry->token);
            EXPECT_LT(length, sizeof entry->token) << entry->token;
            for (size_t k = length; k < sizeof entry->token; ++k)
                EXPECT_EQ(entry->token[k], '\0') << entry->token;
            if (std::string_view(entry->token, length) == OperandListEnd)
                break;
        }
    }
    EXPECT_EQ(cSupport,
              (std::set<std::string>{"XPUSH", "XPOP", "SXSP", "XPUSHI", "XCALL", "LXS", "STXS", "UMUL", "XRET"}));

    std::set<uint32_t> ids;
    for (const Asm16Instruction& record : table)
        ids.insert(record.id);
    EXPECT_EQ(ids.size(), 190u);
}

TEST(InstructionTable, OperandLists) {
    const auto table = Asm16InstructionTable();
    auto find = [&](const char* name, int index) {
        for (const Asm16Instruction& record : table)
            if (Mnemonic(record) == name)
                return record.operands[index];
        return static_cast<const Asm16OperandEntry*>(nullptr);
    };
    // LBI R4L, R3++ : Rb8 and Rw0inc.
    const auto* rb8 = find("LBI", 0);
    EXPECT_EQ(Tokens(rb8), (std::vector<std::string>{"R4L", "R4H", "R5L", "R5H", "R6L", "R6H", "R7L", "R7H"}));
    EXPECT_EQ(rb8[5].bits, 5u << 8);
    const auto* inc = find("LBI", 1);
    ASSERT_EQ(Tokens(inc).size(), 16u);
    EXPECT_EQ(Tokens(inc)[11], "R3++");
    EXPECT_EQ(inc[11].bits, 0x803u);
    // Rw24nz has no R0; D24x carries the top bit.
    EXPECT_EQ(Tokens(find("DLRI", 1)).front(), "R1");
    EXPECT_EQ(find("DLRI", 1)[0].bits, 1u << 24);
    EXPECT_EQ(find("DADC", 1)[7].bits, 0x80000000u | 7u << 24);
    // An expression list holds "p" and the field code; "none" only the empty operand.
    EXPECT_EQ(Tokens(find("SJMP", 0)), (std::vector<std::string>{"p"}));
    EXPECT_EQ(find("SJMP", 0)[0].bits, 13u);
    EXPECT_EQ(Tokens(find("SJMP", 1)), (std::vector<std::string>{""}));
    EXPECT_EQ(find("QPUSH", 0)[1].bits, 0x100u);
    EXPECT_EQ(Tokens(find("STL", 1)), (std::vector<std::string>{"R4H", "R5H", "R6H", "R7H"}));
}

// The forms a target's trie holds for each mnemonic are exactly the table's records whose
// mask shares a bit with the target's, in table order.
void ExpectFormsFollowMask(const char* chip, bool generic) {
    KyvFrontParts a(chip);
    a.options.genericTarget = generic;
    a.LoadKeywordTables();
    const uint32_t mask = (generic ? 0 : FindChipClass(chip)->classMask) | InstructionTarget::All;
    std::set<std::string> seen;
    for (const Asm16Instruction& record : Asm16InstructionTable()) {
        const std::string name = Mnemonic(record);
        if (!seen.insert(name).second)
            continue;
        std::vector<const Asm16Instruction*> expected;
        for (const Asm16Instruction& other : Asm16InstructionTable())
            if (Mnemonic(other) == name && (other.targetMask & mask))
                expected.push_back(&other);
        const auto forms = Asm16InstructionForms(a.keywords, name);
        EXPECT_EQ(std::vector<const Asm16Instruction*>(forms.begin(), forms.end()), expected) << chip << " " << name;
    }
}

TEST(InstructionTable, FormsFollowTheChipClass) {
    ExpectFormsFollowMask("QORC220", false);
    ExpectFormsFollowMask("QORA430", false);
    ExpectFormsFollowMask("QORB630", false);
    ExpectFormsFollowMask("QORC220", true);
}

TEST(InstructionTable, ChipClassExamples) {
    // The tables as a run loads them when it is built, before the build's generic switch is set.
    KyvFrontParts g;
    EXPECT_TRUE(Asm16InstructionForms(g.keywords, "DADD").empty());
    EXPECT_TRUE(Asm16InstructionForms(g.keywords, "RDQOR").empty());
    EXPECT_EQ(Asm16InstructionForms(g.keywords, "li").size(), 3u);
    ASSERT_EQ(Asm16InstructionForms(g.keywords, "LCALL").size(), 0u);

    KyvFrontParts cx("QORC210");
    ASSERT_EQ(Asm16InstructionForms(cx.keywords, "DADD").size(), 1u);
    // LCALL: only the 19-bit form on Cxxx.
    const auto lcall = Asm16InstructionForms(cx.keywords, "LCALL");
    ASSERT_EQ(lcall.size(), 1u);
    EXPECT_EQ(lcall[0]->wordTemplate, 0xD6C8u);
    EXPECT_EQ(lcall[0]->operands[0][0].bits, 5u);
    // SBI tries the negating form first there.
    const auto sbi = Asm16InstructionForms(cx.keywords, "SBI");
    ASSERT_EQ(sbi.size(), 3u);
    EXPECT_EQ(sbi[1]->operands[1][0].bits, 3u);
    EXPECT_EQ(Asm16InstructionForms(cx.keywords, "RDQOR").size(), 0u);
    EXPECT_EQ(Asm16InstructionForms(cx.keywords, "RDSP")[0]->wordTemplate, 0xD1CEu);
    EXPECT_EQ(Asm16InstructionForms(cx.keywords, "DLXI")[0]->wordTemplate, 0x8000F8C0u);
    // Shift forms with a high-byte count register exist everywhere but on Cxxx.
    EXPECT_EQ(Asm16InstructionForms(cx.keywords, "SHL").size(), 4u);

    KyvFrontParts bx("QORB630");
    const auto lcallB = Asm16InstructionForms(bx.keywords, "LCALL");
    ASSERT_EQ(lcallB.size(), 1u);
    EXPECT_EQ(lcallB[0]->wordTemplate, 0xD0CFu);
    EXPECT_EQ(Asm16InstructionForms(bx.keywords, "SHL").size(), 6u);
    EXPECT_EQ(Asm16InstructionForms(bx.keywords, "RDSP").size(), 1u);

    KyvFrontParts ax("QORA421");
    EXPECT_EQ(Asm16InstructionForms(ax.keywords, "RDQOR").size(), 1u);
    EXPECT_EQ(Asm16InstructionForms(ax.keywords, "RDSP").size(), 0u);
    // Not a mnemonic: a directive and an unknown word.
    EXPECT_TRUE(Asm16InstructionForms(ax.keywords, "EQU").empty());
    EXPECT_TRUE(Asm16InstructionForms(ax.keywords, "FOO").empty());
}

TEST(InstructionTable, LongFormTwins) {
    EXPECT_EQ(Asm16LongFormMnemonic("LI"), "LIL");
    EXPECT_EQ(Asm16LongFormMnemonic("xret"), "xretL");
    EXPECT_EQ(Asm16LongFormMnemonic("WRIO"), "WRIOL");
    EXPECT_EQ(Asm16LongFormMnemonic("LJMP"), "");
    KyvFrontParts g;
    EXPECT_TRUE(Asm16InstructionForms(g.keywords, Asm16LongFormMnemonic("LXI")).empty());
    EXPECT_FALSE(Asm16InstructionForms(g.keywords, Asm16LongFormMnemonic("TSTI")).empty());
}

// The register and ROM names are defined through the name check at the start of every run;
// none of them may be a mnemonic of the class it is defined for.
TEST(InstructionTable, PredefinedNamesAreNoMnemonics) {
    for (const CpuClass& row : ChipClasses()) {
        // The generic row is the one of the generic target.
        ASSERT_EQ(row.classMask == 0x1000, row.name == "QOR_GENERIC") << row.name;
        const KyvAssembly assembly = AssembleKyv({}, KyvAssemblyOptions("x.asm", row.name));
        EXPECT_EQ(assembly.errors, 0) << row.name << "\n" << assembly.AllDiagnostics();
    }
}

// The build's generic switch overrides the target it gave: the keyword tables loaded after it
// use the generic row, not the Cxxx row of the target (a run begun after it: CAsm16Test).
TEST(InstructionTable, GenericSwitchOverridesTheTarget) {
    struct Case {
        bool generic;
        size_t daddForms;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        KyvFrontParts tables("QORC210");
        tables.options.genericTarget = c.generic;
        tables.LoadKeywordTables();
        EXPECT_EQ(Asm16InstructionForms(tables.keywords, "DADD").size(), c.daddForms) << c.generic;
    }
}

} // namespace
} // namespace qor::test

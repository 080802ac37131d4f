// What the Kyv assembler takes of the chip table: a $TARGET line read as a whole profile text,
// and the register and ROM-routine addresses that the target link finds by name for a
// connected chip (the entry of the chip's class, names ignoring case).
#include "asm/kyv/front/KyvPredefinedSymbolTable.h"
#include "common/ChipClasses.h"
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(TargetProfilePredefinedSymbol, FindsTheEntryOfTheChipsClass) {
    const struct {
        const char* chip;
        const char* name;
        uint16_t value;
    } cases[] = {
        {"QORB710", "DIVIDE16", 0x2EF},
        {"QORA430", "divide16", 0x200},
        {"QORB630", "Divide16", 0x75},
        {"QORC231", "DIVIDE16", 0},
        {"QORC231", "DR4", 0x18},
        {"QORB710", "DR4", 0},
        {"QORC231", "SP", 0xC},
        {"QORA420", "sp", 0xC},
        {"QOR_GENERIC", "SP", 0xC},
        {"QOR_GENERIC", "DR4", 0},
        {"QORC231", "READFUSE", 0x28},
        {"QORC231", "NO_SUCH_NAME", 0},
        {"QORC231", "", 0},
    };
    for (const auto& c : cases) {
        const CpuClass* chip = FindChipClass(c.chip);
        ASSERT_NE(chip, nullptr) << c.chip;
        EXPECT_EQ(FindPredefinedSymbol(*chip, c.name), c.value) << c.chip << " " << c.name;
    }
}

TEST(TargetProfileAsmTarget, TargetLineReadsAWholeProfileText) {
    const test::KyvAssemblyOptions prog =
        test::KyvAssemblyOptions("prog.asm").In(std::string(QOR_FIXTURES_DIR) + "/pre/");
    const test::KyvAssembly whole =
        test::AssembleKyv({"$TARGET QORC221 INTRAM(32k,Host)+EXTSDR(8M,CL3/Row12/Col9)+1:EXTNAND(1G)"}, prog);
    EXPECT_EQ(whole.Count("Unknown target"), 0) << whole.AllDiagnostics();
    EXPECT_EQ(whole.Symbol("$CPU_TYPE"), 0xC221);
    EXPECT_EQ(whole.Symbol("$CPU_CLASS"), 0xCFFF);

    // A text that stops part-way is refused whole: the assembler keeps the target it had.
    const test::KyvAssembly before = test::AssembleKyv({}, prog);
    const test::KyvAssembly refused = test::AssembleKyv({"$TARGET QORB710 INTRAM(12k)"}, prog);
    EXPECT_EQ(refused.Count("Unknown target"), 1) << refused.AllDiagnostics();
    EXPECT_EQ(refused.Symbol("$CPU_TYPE"), before.Symbol("$CPU_TYPE"));
}

} // namespace
} // namespace qor

// Register words and sizes of profiles: the Cxxx configuration registers line by line, the
// B7x0 memory control word, and the RAM, code and flash sizes of both chip groups.
#include "common/TargetProfile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qor {
namespace {

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns a profile. After a refused text the caller therefore goes on with whatever was read up
// to the stop.
TargetProfile Parsed(const std::string& text) {
    TargetProfile profile;
    EXPECT_EQ(ParseTargetProfile(profile, text), std::nullopt) << text;
    return profile;
}

// The words can be traced to the profile. Register 24 holds the wait counts minus one, four bits
// each, port A in the low byte: 3/5WS gives 0x42, and 20/17WS on port B gives 19 and 16, whose low
// four bits are 3 and 0, so the word is 0x0342. The low byte of register 23 is sdramConfig, for
// example 0x25 in 0x3325 for CL3/Row12/Col9.
TEST(TargetRegisters, CxxxRegistersByProfile) {
    const struct {
        std::string text;
        // A map, so the order of the entries does not matter. A listed zero, as for register 19
        // with EXTSDR, checks the same as leaving it out but shows that the value is meant.
        std::map<int, uint16_t> registers; // every number not listed is expected 0
    } cases[] = {
        {"QORC231 INTRAM",
         {{11, 0x70},
          {19, 7},
          {21, 0x900},
          {20, 0x4000},
          {22, 0x1120},
          {24, 0x3B66},
          {64, 0x1204},
          {103, 0x14},
          {107, 0x14}}},
        {"QORC231 INTRAM+EXTSDR",
         {{8, 0x780},
          {11, 0x370},
          {19, 0},
          {20, 0x4000},
          {21, 0x900},
          {22, 0x1120},
          {23, 0x3309},
          {24, 0x3B77},
          {25, 0xDB7B},
          {26, 0x9C6},
          {27, 0x2BF3},
          {64, 0x1204},
          {103, 0x14},
          {107, 0x14}}},
        {"QORC210 INTRAM(4k,Host,Sync,Class2,Slow)+EXTMEM(1M,XIO,3/5WS)+1:EXTNAND(256M,20/17WS)",
         {{8, 0x2009},
          {9, 0x9FFF},
          {11, 0x773},
          {19, 0x11},
          {20, 0x191},
          {21, 0x940},
          {22, 0x11DF},
          {24, 0x342},
          {64, 0x1204},
          {103, 0x14},
          {107, 0x14}}},
        {"QORC231 INTRAM(32k,Mem200)+EXTDDR(16M,CL3/Row11/Col8)+EXTNOR(8M)",
         {{8, 0x1F80},
          {9, 0x7FFF},
          {11, 0x373},
          {12, 0xFFFF},
          {13, 0x800},
          {19, 4},
          {20, 0x4045},
          {21, 0x900},
          {22, 0x1120},
          {23, 0x2230},
          {24, 0x7777},
          {25, 0xDB66},
          {26, 0x9CB},
          {27, 0x57E8},
          {64, 0x1204},
          {103, 0x14},
          {107, 0x14}}},
        {"QORC242 CACHE(56k,Host)+EXTQSRAM(8M)+1:EXTQNOR(16M)",
         {{8, 0x4001},
          {9, 0x6000},
          {11, 0xFC},
          {19, 0x1B},
          {20, 0x8054},
          {21, 0x900},
          {22, 0x1120},
          {24, 0x7777},
          {64, 0x1204},
          {103, 0x14},
          {107, 0x14}}},
        {"QORC231 INTRAM+EXTNOR(4M,3/2WS)+EXTSDR(8M,CL3/Row12/Col9)",
         {{8, 0x1780},
          {9, 0x7FFF},
          {11, 0x373},
          {12, 0xFFFF},
          {13, 0x800},
          {19, 0x24},
          {20, 0x4034},
          {21, 0x900},
          {22, 0x1120},
          {23, 0x3325},
          {24, 0x1277},
          {25, 0xDB7B},
          {26, 0x9C8},
          {27, 0x2BF3},
          {64, 0x1204},
          {103, 0x14},
          {107, 0x14}}},
    };
    for (const auto& c : cases) {
        const TargetProfile profile = Parsed(c.text);
        // Goes below and above the listed numbers on purpose: -1 and numbers up to 300 must give 0
        // rather than index outside a table.
        for (int number = -1; number <= 300; ++number) {
            const auto listed = c.registers.find(number);
            const uint16_t expected = listed == c.registers.end() ? 0 : listed->second;
            EXPECT_EQ(profile.ComputeConfigRegister(number), expected) << c.text << " register " << number;
        }
        // For a Cxxx chip the memory control word is register 19; the two calls must not drift
        // apart.
        EXPECT_EQ(profile.ComputeMemoryControlWord(), profile.ComputeConfigRegister(19)) << c.text;
    }
}

// Covers a profile that no text was parsed into. Its waits 7/7 and 12/4 appear in register 24 as
// 6, 6, 11 and 3, which reads 0x3B66.
TEST(TargetRegisters, DefaultsOfTheCxxxReset) {
    const TargetProfile defaults;
    EXPECT_EQ(defaults.ComputeConfigRegister(24), 0x3B66);
    EXPECT_EQ(defaults.ComputeConfigRegister(19), 7);
    EXPECT_EQ(defaults.ComputeMemoryControlWord(), 7);
}

TEST(TargetRegisters, OtherFamiliesHaveNoConfigRegisters) {
    for (const CpuClass& chip : ChipTable()) {
        if (chip.familyCode == FamilyCodeCxxx)
            continue;
        // A fresh profile is a QORC231, whose register 19 is 7, so the zeros below also show that
        // SetChip really replaced the chip.
        TargetProfile profile;
        profile.SetChip(chip);
        for (int number = 0; number <= 128; ++number)
            EXPECT_EQ(profile.ComputeConfigRegister(number), 0) << chip.name << " register " << number;
    }
}

// With SRAM the word holds the wait counts minus one, the first in bits 2-4 and the second in bits
// 5-7: 3WS and 2WS give (2 << 2) + (1 << 5) = 0x28, and the default 8 and 8 give 0xFC. In the
// SDRAM rows these bits stay set despite the 3WS, and the organisation 2 | 2 << 2 = 0xA appears in
// bits 8-11. Chips of the other families give 0.
TEST(TargetRegisters, B7x0MemoryControlWord) {
    const struct {
        const char* text;
        uint16_t word;
    } cases[] = {
        {"QORB710 FLASH", 0xFC},
        {"QORB710 FLASH+EXTMEM(3WS)+EXTMEM(2WS)", 0x28},
        {"QORB720 FLASH+EXTSDR(2x32Mib,3WS)", 0xAFD},
        {"QORB740 FLASH+EXTSDR(2x32Mib,3WS)+EXTDDR(2WS)", 0x8AFF},
        {"QORA420", 0},
        {"QORB630", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parsed(c.text).ComputeMemoryControlWord(), c.word) << c.text;
}

// On the Cxxx rows the code space is the split plus 1k, so 32k gives 0x8400. Usable and reserved
// RAM together make up what the split leaves: 80k - 32k = 0xC000 on QORC231, and 52k - 40k =
// 0x3000 on QORC220. On the same chip and split CACHE leaves less fast RAM than INTRAM, 0x400
// against 0x1000 for QORC220 at 40k.
TEST(TargetRegisters, Sizes) {
    const struct {
        std::string text;
        uint32_t wyxReserved;
        uint32_t codeSpace;
        uint32_t usableRam;
        uint32_t reservedRam;
        uint32_t fastRam;
        uint32_t flash;
        uint32_t xdata;
    } cases[] = {
        {"QORC231 INTRAM", 0, 0x8400, 0xC000, 0, 0x2000, 0, 0x08E10000},
        {"QORC231 INTRAM", 8192, 0x8400, 0x9000, 12288, 0x2000, 0, 0x08E10000},
        {"QORC231 INTRAM", 1, 0x8400, 0xB000, 4096, 0x2000, 0, 0x08E10000},
        {"QORC242 CACHE(8k)", 0, 0x2400, 0x12000, 0, 0x1C00, 0, 0x08E10000},
        {"QORC242 CACHE(32k)", 0, 0x8400, 0xC000, 0, 0x1400, 0, 0x08E10000},
        {"QORC242 CACHE(56k)", 0, 0xE400, 0x6000, 0, 0x1000, 0, 0x08E10000},
        {"QORC220 CACHE(4k)", 0, 0x1400, 0xC000, 0, 0, 0, 0x08E10000},
        {"QORC220 CACHE(16k)", 0, 0x4400, 0x9000, 0, 0x800, 0, 0x08E10000},
        {"QORC220 CACHE(40k)", 0, 0xA400, 0x3000, 0, 0x400, 0, 0x08E10000},
        {"QORC220 INTRAM(40k)", 0, 0xA400, 0x3000, 0, 0x1000, 0, 0x08E10000},
        // The reserved part fills what the split leaves: nothing usable.
        {"QORC220 INTRAM(40k)", 8192, 0xA400, 0, 12288, 0x1000, 0, 0x08E10000},
        {"QORC220 INTRAM(40k)", 0xFFFFFC00, 0xA400, 0, 0xFFFFFFFF, 0x1000, 0, 0x08E10000},
        {"QORB710 FLASH", 0, 0x4000, 0x8000, 0, 0, 0x4000, 0x09000000},
        {"QORB710 INTRAM", 0, 0x8000, 0x8000, 0, 0, 0x4000, 0x09000000},
        {"QORB630 FLASH", 0, 0x4000, 0x2000, 0, 0, 0x4000, 0x04000000},
        {"QORA420 INTRAM", 0, 0x8000, 0x8000, 0, 0, 0, 0x02003780},
        {"QORA420", 0, 0, 0x8000, 0, 0, 0, 0x02003780},
    };
    for (const auto& c : cases) {
        TargetProfile profile = Parsed(c.text);
        // Written into the field because a text gives this size in k and could not ask for 1 byte.
        // Reserved RAM is handed out in 4096-byte steps: 1 costs 4096, and 8192 costs 12288, one
        // step more than its own size. Rounding 0xFFFFFC00 up would pass 2^32, so the result is
        // held at 0xFFFFFFFF with nothing usable, instead of wrapping to a small number.
        profile.wyxReserved = c.wyxReserved;
        const InternalRamSize ram = profile.GetInternalRamSize();
        EXPECT_EQ(profile.GetCodeSpaceSize(), c.codeSpace) << c.text;
        EXPECT_EQ(ram.usable, c.usableRam) << c.text << " " << c.wyxReserved;
        EXPECT_EQ(ram.wyxReserved, c.reservedRam) << c.text << " " << c.wyxReserved;
        EXPECT_EQ(profile.GetFastRamSize(), c.fastRam) << c.text;
        EXPECT_EQ(profile.GetInternalFlashSize(), c.flash) << c.text;
        EXPECT_EQ(profile.GetXdataStart(), c.xdata) << c.text;
    }
}

} // namespace
} // namespace qor

// The build symbols: the refill's order and conditions, first definition wins, the log listing
// and the forms handed to the assembler and the C preprocessor.
#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "common/StringHash.h"
#include "tests/support/ParsedProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using test::Profile;

std::vector<std::string> Items(const BuildDefines& defines) {
    std::vector<std::string> items;
    defines.ToStringArray(items);
    return items;
}

TEST(BuildDefines, FillFollowsTheOrderAndConditionsOfEverySymbol) {
    const TargetProfile b710 = Profile("QORB710 FLASH");
    const TargetProfile cache = Profile("QORC231 CACHE(32k,8k)+1:EXTNOR(4M)");
    const TargetProfile sdram = Profile("QORC231 INTRAM+EXTSDR(8M)");
    // The NOR memory moves to port B, which comes first in the page order.
    const TargetProfile sdramPageB = Profile("QORC231 INTRAM+EXTNOR(4M,3/2WS)+EXTSDR(8M)");
    // RAM on port B only: the settings can give port B any kind, the text only its own.
    TargetProfile portBRam = Profile("QORC231 INTRAM+EXTNOR(1M)");
    portBRam.kindB = MemoryKind::QspiSram;
    portBRam.sizeB = 33; // the exponent counts modulo 32

    const std::vector<std::string> cxxxHead{"_QORLAN_VERSION=0x0123", "_TARGET_IC=C231", "_TARGET_CLASS_Cxxx",
                                            "_TARGET_FLAGS=0x09C8"};
    const auto with = [](std::vector<std::string> head, std::initializer_list<std::string> tail) {
        head.insert(head.end(), tail);
        return head;
    };

    const struct {
        const char* name;
        BuildSymbolSettings settings;
        const TargetProfile* profile;
        std::vector<std::string> expected;
    } cases[] = {
        {"no chip class, debug",
         {0x123, "", 0, 0, false, false, {}},
         nullptr,
         {"_QORLAN_VERSION=0x0123", "_QORLAN_DEBUG"}},
        {"version 1.23, library mode, release, trace, users",
         {0x123, "1.23", 2, 0x1005, true, true, {"X=1", "FLAG", "X=2", "_QORLAN_VERSION=5", "NAME=", "%BIN=3"}},
         nullptr,
         {"_QORLAN_VERSION=0x0123", "_QORLAN_APP_VERSION_INT=0x1230", "^=0x1005", "_QORLAN_RELEASE",
          "_QORLAN_TRACE_GEN", "X=1", "FLAG", "NAME", "%BIN=3"}},
        {"version above 0xFFFF",
         {0x12345, "2.0", 0, 0, false, false, {}},
         nullptr,
         {"_QORLAN_VERSION=0x00012345", "_QORLAN_APP_VERSION_INT=0x2000", "_QORLAN_DEBUG"}},
        {"B7x0 chip",
         {0x123, "", 0, 0, false, false, {"USER"}},
         &b710,
         {"_QORLAN_VERSION=0x0123", "_TARGET_IC=B710", "_TARGET_CLASS_B7x0", "_TARGET_FLAGS=0x09D0", "_QORB710_FLASH",
          "_QORLAN_DEBUG", "USER"}},
        {"Cxxx SDRAM on port A, DevA first",
         {0x123, "", 0, 0, false, false, {}},
         &sdram,
         with(cxxxHead,
              {"_QORCXXX_WYX_RESERVED=0", "_QOR_RAM_SIZE=49152", "_QOR_CODE_MEM_END=33792", "_EXT_RAM_SIZE=0x00800000",
               "_EXT_RAM_BASE=0x00000000", "_QORC231_INTRAM_32K__EXTSDR_8M_CL2_ROW13_COL9_", "_QORLAN_DEBUG"})},
        {"Cxxx SDRAM on port A, DevB first",
         {0x123, "", 0, 0, false, false, {}},
         &sdramPageB,
         with(cxxxHead, {"_QORCXXX_WYX_RESERVED=0", "_QOR_RAM_SIZE=49152", "_QOR_CODE_MEM_END=33792",
                         "_EXT_RAM_SIZE=0x00800000", "_EXT_RAM_BASE=0x40000000",
                         "_QORC231_INTRAM_32K__EXTNOR_4M_3_2WS__EXTSDR_8M_CL2_ROW13_COL9_", "_QORLAN_DEBUG"})},
        {"Cxxx QSPI SRAM on port B",
         {0x123, "", 0, 0, false, false, {}},
         &portBRam,
         with(cxxxHead, {"_QORCXXX_WYX_RESERVED=0", "_QOR_RAM_SIZE=49152", "_QOR_CODE_MEM_END=33792",
                         "_EXT_RAM_SIZE=0x00000002", "_EXT_RAM_BASE=0x40000000",
                         "_QORC231_INTRAM_32K__EXTNOR_1M_8_8WS__EXTMEM_8G_12_4WS_", "_QORLAN_DEBUG"})},
        {"Cxxx cache mode, no external RAM, user repeats a chip symbol",
         {0x123, "", 0, 0, false, false, {"_TARGET_IC=FFFF", "_QORLAN_DEBUG=1"}},
         &cache,
         with(cxxxHead, {"_QORCXXX_CACHE_MODE=1", "_QORCXXX_WYX_RESERVED=8192", "_QOR_RAM_SIZE=36864",
                         "_QOR_CODE_MEM_END=33792", "_QORC231_CACHE_32K_8K__1_EXTNOR_4M_8_8WS_", "_QORLAN_DEBUG"})},
    };
    for (const auto& c : cases) {
        BuildDefines defines;
        defines.DefineFlag("LEFT_OVER"); // every refill starts from an empty table
        defines.Fill(c.settings, c.profile);
        EXPECT_EQ(Items(defines), c.expected) << c.name;
    }
}

TEST(BuildDefines, FirstDefinitionWinsAndLookupIsExact) {
    BuildDefines defines;
    defines.DefineText("X", "1");
    defines.DefineText("X", "2");
    defines.DefineFlag("x");
    defines.DefineText("EMPTY", "");
    defines.DefineNumber("N", 0x1234);
    defines.DefineNumber("BIG", 0x10000);
    defines.DefineHex8("H", 0);
    defines.DefineDecimal("D", -5);
    ASSERT_NE(defines.Find("X"), nullptr);
    EXPECT_EQ(*defines.Find("X"), "1");
    ASSERT_NE(defines.Find("EMPTY"), nullptr);
    EXPECT_EQ(*defines.Find("EMPTY"), "");
    EXPECT_EQ(defines.Find("Y"), nullptr);
    EXPECT_EQ(Items(defines),
              (std::vector<std::string>{"X=1", "x", "EMPTY", "N=0x1234", "BIG=0x00010000", "H=0x00000000", "D=-5"}));
}

TEST(BuildDefines, NamesSharingABucketStayApart) {
    // Names are found through their hash bucket; two names of one bucket must chain.
    std::string first = "A0";
    std::string second;
    for (int i = 1; second.empty() && i < 100000; ++i) {
        const std::string candidate = "A" + std::to_string(i);
        if (StringHash(candidate, BuildDefines::BucketCount) == StringHash(first, BuildDefines::BucketCount))
            second = candidate;
    }
    ASSERT_FALSE(second.empty());
    BuildDefines defines;
    defines.DefineText(first, "1");
    defines.DefineText(second, "2");
    EXPECT_EQ(*defines.Find(first), "1");
    EXPECT_EQ(*defines.Find(second), "2");
    defines.Clear();
    EXPECT_EQ(defines.Find(first), nullptr);
    EXPECT_EQ(defines.Count(), 0u);
}

TEST(BuildDefines, AppVersionWordTakesDigitsZeroTwoAndThree) {
    EXPECT_EQ(AppVersionWord("1.23"), 0x1230);
    EXPECT_EQ(AppVersionWord("1.23b"), 0x1230);
    EXPECT_EQ(AppVersionWord("9"), 0x9000);
    EXPECT_EQ(AppVersionWord(""), 0);
}

TEST(BuildDefines, CompilerDefinesSkipPercentNames) {
    BuildDefines defines;
    defines.DefineFlag("A");
    defines.DefineText("%B", "1");
    defines.DefineText("C", "x y");
    defines.DefineText("D", "say \"hi\\\"");
    defines.DefineText("E", "C:\\p\\");
    std::string out = "old";
    defines.CompilerDefines(out);
    // Values with blanks or quotes stay one entry of the argument file, whatever they hold.
    EXPECT_EQ(out, " -DA \"-DC=x y\" \"-DD=say \\\"hi\\\\\\\"\" -DE=C:\\p\\");
}

TEST(BuildDefines, LogListsWholeItemsInLinesOfAtMostHundredCharacters) {
    ManualClock clock;
    const auto logged = [&](const BuildDefines& defines) {
        BuildLog log(nullptr, BuildListControlId, clock);
        defines.WriteToLog(log);
        // Progress lines carry the elapsed-time suffix; the items are what matters here.
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            lines.push_back(line.substr(0, line.rfind(" (")));
        return lines;
    };

    BuildDefines empty;
    EXPECT_EQ(logged(empty), std::vector<std::string>{""});

    BuildDefines many;
    for (int i = 0; i < 12; ++i)
        many.DefineText("SYMBOL_" + std::to_string(i), "0x1234"); // 16 characters each
    const std::vector<std::string> lines = logged(many);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 96u); // six items: a seventh would pass 100
    EXPECT_EQ(lines[0].substr(0, 17), " SYMBOL_0=0x1234 ");
    EXPECT_EQ(lines[1].substr(0, 16), " SYMBOL_6=0x1234");

    // An item longer than a line is never split: the empty line before it goes out first.
    BuildDefines longItem;
    longItem.DefineText("LONG", std::string(120, 'v'));
    longItem.DefineFlag("NEXT");
    const std::vector<std::string> longLines = logged(longItem);
    ASSERT_EQ(longLines.size(), 3u);
    EXPECT_EQ(longLines[0], "");
    EXPECT_EQ(longLines[1], " LONG=" + std::string(120, 'v'));
    EXPECT_EQ(longLines[2], " NEXT");
}

} // namespace
} // namespace qor

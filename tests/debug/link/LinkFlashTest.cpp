// The internal-flash commands against the simulated target program: pages split by the flash
// addressing of the chip family.
#include "debug/link/MSComm.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/LinkWords.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::Dump;
using test::FamilyTraits;
using test::LinkOnKyvSim;
using test::Pattern;
using Lines = std::vector<std::string>;

// Seventy words from 0x3E end just before 0x84, and they cross two page ends in either family. The
// QORB720 counts words in its addresses: 0x3E and 0x3F go out singly, 0x40 to 0x7F as one page of
// 64, then 0x80 to 0x83 singly again. The QORB621 counts bytes, so the start becomes 0x7C and the
// pieces are 4, 128 and 8 bytes, 140 in all.
TEST(LinkFlash, WriteFlashSplitsAtPageEndsByTheFlashAddressing) {
    struct Case {
        const char* chip;
        uint16_t family;
        Lines transcript;
    };
    const Case cases[] = {
        {"QORB720",
         monitor::FamilyQorB7x0,
         {"WrFlash a=003E n=1 -> AC", "WrFlash a=003F n=1 -> AC", "WrFlash a=0040 n=64 -> AC",
          "WrFlash a=0080 n=1 -> AC", "WrFlash a=0081 n=1 -> AC", "WrFlash a=0082 n=1 -> AC",
          "WrFlash a=0083 n=1 -> AC"}},
        {"QORB621",
         monitor::FamilyQorB6xx,
         {"WrFlash a=007C bytes=4 -> AC", "WrFlash a=0080 bytes=128 -> AC", "WrFlash a=0100 bytes=8 -> AC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        LinkOnKyvSim target;
        std::string error;
        ASSERT_TRUE(target.Start({"--chip", c.chip}, FamilyTraits(c.family), error)) << error;
        std::vector<uint16_t> words = Pattern(70, 0x5A00);
        ASSERT_TRUE(target.Link().Flash().WriteFlash(0x3E, 70, words.data()));
        EXPECT_EQ(target.Transcript(), c.transcript);
        EXPECT_EQ(Dump(target, 0x3E, 70), words);

        std::vector<uint16_t> tooMany(65);
        // One word more than a page of 64 is refused with an alert. The transcript keeps its
        // length, which shows that no part of the oversized page reached the target.
        EXPECT_FALSE(target.Link().Flash().WriteFlashPage(0, 65, tooMany.data()));
        ASSERT_EQ(target.Prompt().Messages().size(), 1u);
        EXPECT_EQ(target.Prompt().Messages()[0].text, "Too big buffer for WrFlash");
        EXPECT_EQ(target.Prompt().Messages()[0].caption, "Alert");
        EXPECT_EQ(target.Transcript().size(), c.transcript.size());
    }
}

} // namespace
} // namespace qor

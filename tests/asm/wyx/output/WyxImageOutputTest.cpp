// The image output of a Wyx program, built from its reporter and placement: the image cells,
// the range of the program RAM, the object lines that place each word into the Kyv code in
// either record format, and the words a compressed image refuses.
#include "asm/wyx/output/WyxImageOutput.h"

#include "asm/wyx/output/WyxImage.h"

#include "support/WyxFrontRig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qor {
namespace {

// Write tells whether the cell already held a word, so the first write to cell 3 gives false and
// the second true, with the later value kept. CutTo can only shorten: a huge size changes nothing
// and a negative one leaves no cells. An unwritten cell reads as 0 after the cut.
TEST(WyxImageCells, CutNeverGrowsTheImageAndClearsTheMarker) {
    WyxImage image;
    EXPECT_FALSE(image.Write(3, 0xABCDEF));
    EXPECT_TRUE(image.Write(3, 0x123456));
    EXPECT_FALSE(image.Write(-1, 1)); // outside the image: nothing written
    image.CutTo(0x7FFFFFFF);
    EXPECT_EQ(image.Size(), WyxImage::ResetCells);
    EXPECT_EQ(image.Cell(0), 0u);
    EXPECT_EQ(image.Cell(3), 0x123456u);
    image.CutTo(-5);
    EXPECT_EQ(image.Size(), 0);
    EXPECT_TRUE(image.Bytes().empty());
}

// The image output of a program with nothing loaded, reporting through the rig's reporter.
struct ImageOutputRig {
    WyxFrontRig rig;
    WyxImagePlacement placement;
    // Declared last because it is built from the members above. It refers to placement and does
    // not copy it: tests change the placement after construction and the output follows.
    WyxImageOutput output{rig.diagnostics, rig.env, placement};

    void Emit(int32_t address, uint32_t value, const std::string& expression = "", int32_t relocation = 1,
              bool highForm = false) {
        output.EmitWord(rig.lines.Here(), address, value, expression, relocation, highForm);
    }
    std::vector<std::string> ObjectLines() const { return {output.ObjectLines().begin(), output.ObjectLines().end()}; }
};

TEST(WyxImageOutput, WordAtTheLastRamAddressIsAcceptedAndTheNextRefused) {
    ImageOutputRig o;
    o.Emit(2047, 0x123456);
    o.Emit(2048, 0x654321);
    EXPECT_EQ(o.output.Image().Cell(2047), 0x123456u);
    EXPECT_FALSE(o.output.Image().IsWritten(2048));
    // Object addresses count bytes, three to a word: 2047 * 3 = 6141 = 17FDh. The refused word
    // leaves no line.
    EXPECT_EQ(o.ObjectLines(), (std::vector<std::string>{"V 0017FD 123456"}));
    EXPECT_EQ(o.rig.Messages(),
              (std::vector<std::string>{"!E /work/src/prog.wyx(1): RAM address overflow (2048): 2048"}));
}

TEST(WyxImageOutput, NegativeAddressIsRefused) {
    ImageOutputRig o;
    o.Emit(-1, 0x123456);
    EXPECT_TRUE(o.ObjectLines().empty());
    for (int32_t a = 0; a < o.output.Image().Size(); ++a)
        ASSERT_FALSE(o.output.Image().IsWritten(a)) << a;
    EXPECT_EQ(o.rig.Messages(), (std::vector<std::string>{"!E /work/src/prog.wyx(1): RAM address underflow (0): -1"}));
}

TEST(WyxImageOutput, OverlappingWordWarnsAndTakesTheNewValue) {
    ImageOutputRig o;
    o.Emit(5, 0x1111111);
    EXPECT_EQ(o.output.Image().Cell(5), 0x111111u); // cut to 24 bits
    // Checked before the second word, so the warning below belongs to the overlap and not to the
    // cut of the first value.
    EXPECT_EQ(o.rig.diagnostics.WarningCount(), 0);
    o.Emit(5, 0x222222);
    EXPECT_EQ(o.output.Image().Cell(5), 0x222222u);
    EXPECT_EQ(o.rig.Messages(), (std::vector<std::string>{"!W2 /work/src/prog.wyx(1): Data overlap"}));
}

struct ObjectCase {
    const char* name;
    int format;
    int32_t imageStart;
    const char* expression;
    // Unsigned because AreaThree has its top bit set, which would be a narrowing error in a braced
    // int32_t; the test casts it for the call.
    uint32_t relocation;
    bool highForm;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

void PrintTo(const ObjectCase& c, std::ostream* os) {
    *os << c.name;
}

class WyxImageOutputObjectLines : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(WyxImageOutputObjectLines, WordPlacement) {
    const ObjectCase& c = GetParam();
    ImageOutputRig o;
    o.placement.recordFormat1 = c.format == 1;
    o.placement.area = 2;
    o.placement.start = c.imageStart;
    o.Emit(1, 0x123456, c.expression, static_cast<int32_t>(c.relocation), c.highForm);
    EXPECT_EQ(o.ObjectLines(), c.lines);
    std::vector<std::string> errors;
    // Drops the level, file and line. If "): " were absent, npos + 3 would wrap to 2 and the
    // comparison would fail on the text left over.
    for (const std::string& m : o.rig.Messages())
        errors.push_back(m.substr(m.find("): ") + 3));
    EXPECT_EQ(errors, c.errors);
}

// The top bit is set and the area number stands from bit 16 up; it comes back as the last 0003 of
// a V line and the last 00 03 of a U line.
constexpr uint32_t AreaThree = 0x80030000;

// The byte address is twice the image start plus three times the word address: start 8000h and
// word 1 give 10003h, which takes six digits where 0003 takes four. T lines put the low half
// first, so 123456h becomes 34 56 00 12. The high form shifts the value up one byte, 56 00 12 34,
// and starts one byte lower, at 2 instead of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, WyxImageOutputObjectLines,
    ::testing::Values(
        ObjectCase{"V_plain", 0, 0, "", 1, false, {"V 020003 123456"}, {}},
        ObjectCase{"V_six_digit_address", 0, 0x8000, "", 1, false, {"V 02010003 123456"}, {}},
        ObjectCase{"V_relative", 0, 0, ":K", AreaThree, false, {"V 020003 123456 AW0003"}, {}},
        ObjectCase{"V_absolute_reference", 0, 0, ":K", 0x21, false, {}, {"Internal GenObj error"}},
        ObjectCase{"V_high_plain", 0, 0, "", 1, true, {"V 020003 123456"}, {}},
        ObjectCase{"V_high_relative",
                   0,
                   0,
                   ":K",
                   AreaThree,
                   true,
                   {"T 00 02 56 00 12 34", "U 00 00 00 02 17 04 00 03"},
                   {"Internal GenObj error 17 04"}},
        ObjectCase{"T_plain", 1, 0, "", 1, false, {"T 00 03 34 56 00 12", "U 00 00 00 02"}, {}},
        ObjectCase{
            "T_relative", 1, 0, ":K", AreaThree, false, {"T 00 03 34 56 00 12", "U 00 00 00 02 17 02 00 03"}, {}},
        ObjectCase{
            "T_high_relative", 1, 0, ":K", AreaThree, true, {"T 00 02 56 00 12 34", "U 00 00 00 02 17 04 00 03"}, {}},
        ObjectCase{"T_absolute_reference", 1, 0, ":K", 0x21, false, {}, {"Internal GenObj error"}}));

// The same relocation is accepted above without deflate; with it the word is reported under its
// expression and gives no object line.
TEST(WyxImageOutput, RelocatableWordIsRefused) {
    ImageOutputRig o;
    o.placement.deflate = true;
    o.Emit(0, 0x100, ":K", static_cast<int32_t>(AreaThree));
    EXPECT_TRUE(o.ObjectLines().empty());
    EXPECT_EQ(
        o.rig.Messages(),
        (std::vector<std::string>{"!E /work/src/prog.wyx(1): :K: No relocatable symbols accepted for $wyxincdeflate"}));
}

} // namespace
} // namespace qor

// The table helper's headless part: formats, conversion, the sample loop, the text and binary
// writers and the preview points, in the C locale and again under de_DE.UTF-8.
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tools/tables/ConvertSample.h"
#include "tools/tables/PlotPoints.h"
#include "tools/tables/TableBinWriter.h"
#include "tools/tables/TableTextWriter.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <locale>

namespace qor {
namespace {

// Builds tables from short formula requests and compares values, texts, file bytes and preview
// output with results worked out by hand. A request made by the second helper goes through the
// first, which runs BuildTable, and the resulting data goes on to the text or binary writer. A
// failed build is reported without stopping the test, so later comparisons then run on whatever
// data was left. The sample and text checks sit in a function of their own because the last test
// repeats them under another process-wide locale.
TableData Build(TableRequest request) {
    TableData data;
    std::string message, caption;
    EXPECT_TRUE(BuildTable(request, data, message, caption)) << message;
    return data;
}

// Step count and bounds stay text here, so each request also exercises the number parsing. The
// symbol and the delta-pair switch keep their defaults, and tests that need them set them
// afterwards.
TableRequest Request(const std::string& formula, int format, const std::string& steps = "3",
                     const std::string& xStart = "0.0", const std::string& xEnd = "1.0") {
    TableRequest r;
    r.formula = formula;
    r.format = format;
    r.stepsText = steps;
    r.xStartText = xStart;
    r.xEndText = xEnd;
    return r;
}

void CheckSamplesAndTexts() {
    const struct {
        const char* what;
        TableRequest request;
        std::vector<int64_t> values;
    } cases[] = {
        {"format 2, f(x)=x", Request("x", 2), {0, 0x4000, 0x7FFF}},
        {"format 1, -1", Request("-1", 1, "2"), {-1, -1}},
        {"format 0 limits 70000", Request("70000", 0, "2"), {0xFFFF, 0xFFFF}},
        {"format 9, 1.0", Request("1.0", 9, "2"), {0x00200000, 0x00200000}},
        {"format 3, 2^31+2^30", Request("3221225472", 3, "2"), {0xC0000000LL, 0xC0000000LL}},
        {"format 3 limits 2^33", Request("8589934592", 3, "2"), {0xFFFFFFFFLL, 0xFFFFFFFFLL}},
        {"format 4 limits -2^33", Request("-8589934592", 4, "2"), {-(1LL << 31), -(1LL << 31)}},
        {"half away from zero", Request("x", 0, "4", "-1.5", "1.5"), {-2, -1, 1, 2}},
        {"start above end: all outside", Request("x+1", 0, "2", "1", "0"), {0, 0}},
        {"last sample at x end (0..0.3)", Request("x+1", 9, "4", "0", "0.3"), {0x200000, 0x233333, 0x266666, 0x29999A}},
        {"last sample at x end (0..0.9)",
         Request("x+1", 9, "8", "0", "0.9"),
         {2097152, 2366786, 2636420, 2906053, 3175687, 3445321, 3714955, 3984589}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.request).values, c.values) << c.what;
    // NaN compares false with both limits, so it needs an outcome of its own, which is 0.
    EXPECT_EQ(ConvertSample(std::nan(""), TableFormatAt(2)), 0);

    // The Y values in the heading come from the formula, not from the limited sample: 0x7FFF /
    // 32768 would print as 0.999969, but 1.000000 is expected.
    const std::string threeSteps = WriteTableText(Request("x", 2), Build(Request("x", 2)));
    EXPECT_EQ(threeSteps, "//\r\n"
                          "// Table created by Qorlan for x\r\n"
                          "// 3 steps from 0.0 (Y=0.000000) to 1.0 (Y=1.000000)\r\n"
                          "// Format: C, 1.0.15\r\n"
                          "//\r\n"
                          "const WORD x[3] = {\r\n"
                          "\t0x0000, 0x4000, 0x7FFF\t};\r\n");
}

// Requests pick a format by number, so these two texts also pin which formats the numbers 8 and 11
// select.
TEST(TableHelper, FormatsConversionAndText) {
    CheckSamplesAndTexts();
    EXPECT_EQ(TableFormatAt(8).listText, std::string("Wyx 1.0.23 (ASM)"));
    EXPECT_EQ(TableFormatAt(11).label, std::string("Wyx Assembler, 1.15.8 (right aligned)"));
}

// A line holds eight steps, and only a full line gets an index comment. With 16 steps the last
// line is full, so the closing brace moves to a line of its own; with 10 the two left over share
// their line with it.
TEST(TableHelper, LineBreaksAndIndexComments) {
    TableRequest c16 = Request("0", 2, "16");
    c16.symbol = "t";
    const std::string text16 = WriteTableText(c16, Build(c16));
    const std::string line = "\t0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000";
    EXPECT_NE(text16.find("const WORD t[16] = {\r\n" + line + ",\t//  0..7\r\n" + line + ",\t//  8..15\r\n\t};\r\n"),
              std::string::npos)
        << text16;
    TableRequest c10 = Request("0", 2, "10");
    c10.symbol = "t";
    const std::string text10 = WriteTableText(c10, Build(c10));
    EXPECT_NE(text10.find(line + ",\t//  0..7\r\n\t0x0000, 0x0000\t};\r\n"), std::string::npos) << text10;
    EXPECT_EQ(text10.substr(text10.size() - 5), "\t};\r\n");

    // With delta pairs the index still counts steps, not numbers: the line marked 0..7 is followed
    // by two pairs, for steps 8 and 9. The value is -1 * 2^23, written as 0xFF800000, and a
    // constant formula makes each delta zero.
    TableRequest asm10 = Request("-1", 8, "10");
    asm10.symbol = "w";
    asm10.valueDeltaPairs = true;
    const std::string asmText = WriteTableText(asm10, Build(asm10));
    EXPECT_NE(asmText.find(";\r\n; Table created by Qorlan for -1\r\n"), std::string::npos);
    EXPECT_NE(
        asmText.find("; Format: Wyx Assembler, 1.0.23 (right aligned)\r\n;\r\nw:\r\n\tdd\t0xFF800000, 0x00000000, "),
        std::string::npos)
        << asmText;
    EXPECT_NE(asmText.find("\t;  0..7\r\n\tdd\t0xFF800000, 0x00000000, 0xFF800000, 0x00000000\r\n"), std::string::npos)
        << asmText;
}

// With no symbol given, the name is made from the formula, each character unfit for a name
// becoming one underscore; ")*" therefore gives two.
TEST(TableHelper, SymbolChecksAndBinaryFile) {
    EXPECT_EQ(Build(Request("sin(x)*2", 2)).symbol, "sin_x__2");
    // Bounds are compared as numbers, so "1" and "1.0" count as equal. A step count must be a
    // number to its last character, and one too large to read gets the "greater than one" message,
    // not the upper limit's.
    const struct {
        TableRequest request;
        const char* message;
        const char* caption;
    } refused[] = {
        {Request("", 2), "Expression not valid!", "Error in Expression"},
        {Request("x+", 2), "Expression not valid!", "Error in Expression"},
        {Request("x", 2, "3", "1", "1.0"), "Start should differ from End!", "Error in Expression"},
        {Request("x", 2, "3", "nonsense", "bad"), "Start should differ from End!", "Error in Expression"},
        {Request("x", 2, "1"), "Number of Steps must be greater than one!", "Error in Parameter"},
        {Request("x", 2, "12a"), "Number of Steps must be greater than one!", "Error in Parameter"},
        {Request("x", 2, "99999999999"), "Number of Steps must be greater than one!", "Error in Parameter"},
        {Request("x", 2, "2000000"), "Number of Steps must not be greater than 1048576!", "Error in Parameter"},
    };
    for (const auto& r : refused) {
        // Fresh strings in each round keep the texts of an earlier refusal from satisfying this
        // one.
        TableData data;
        std::string message, caption;
        EXPECT_FALSE(BuildTable(r.request, data, message, caption)) << r.message;
        EXPECT_EQ(message, r.message);
        EXPECT_EQ(caption, r.caption);
    }

    // Format 3 with deltas: 4 bytes little-endian each; the last delta looks beyond x end.
    TableRequest pairs = Request("x*1000-1000", 3, "4", "0", "3");
    pairs.valueDeltaPairs = true;
    const TableData data = Build(pairs);
    const std::string folder = test::ScratchFolder();
    std::string message;
    ASSERT_TRUE(WriteTableBin(folder + "t.bin", data, TableFormatAt(3), message)) << message;
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end. The first sample is -1000, or 0xFFFFFC18, stored as 18 FC FF FF; its delta of
    // 1000 is E8 03 00 00.
    const std::string expected("\x18\xFC\xFF\xFF\xE8\x03\x00\x00"
                               "\x00\x00\x00\x00\xE8\x03\x00\x00"
                               "\xE8\x03\x00\x00\xE8\x03\x00\x00"
                               "\xD0\x07\x00\x00\xE8\x03\x00\x00",
                               32);
    EXPECT_EQ(test::ReadFileBytes(folder + "t.bin"), expected);
    // Format 8 takes three bytes a value in the file, although its text form shows 32 bits: -1
    // becomes 0x800000, low byte first.
    EXPECT_EQ(TableBinBytes(Build(Request("-1", 8, "2")), TableFormatAt(8)),
              std::string("\x00\x00\x80\x00\x00\x80", 6));
    EXPECT_FALSE(WriteTableBin(folder + "missing/t.bin", data, TableFormatAt(3), message));
    EXPECT_EQ(message, folder + "missing/t.bin: cannot create file");
}

// Points lie two pixels apart and rows count from the top. Pixel 2 of 0..6 is x = -1/3, a third of
// the way up, hence row 66 of 0..99.
TEST(TableHelper, PreviewPointsAndReadout) {
    Formula formula(true);
    ASSERT_TRUE(formula.Compile("X"));
    const auto points = PlotPoints(formula, TableFormatAt(2), -1.0, 1.0, 7, 100);
    const std::vector<std::pair<int, int>> expected = {{0, 99}, {2, 66}, {4, 33}, {6, 0}};
    EXPECT_EQ(points, expected);
    // The pixel is divided by the width, so 50 of 100 is x = 0.50. Eleven steps make ten
    // intervals, which gives step 5; 21 steps give step 10. With a single step there is no number
    // to show.
    EXPECT_EQ(PlotReadout(formula, TableFormatAt(2), 0.0, 1.0, 11, 50, 100), "#5:0.50/0.500000");
    EXPECT_EQ(PlotReadout(formula, TableFormatAt(2), 0.0, 1.0, 21, 50, 100), "#10:0.50/0.500000");
    EXPECT_EQ(PlotReadout(formula, TableFormatAt(2), 0.0, 1.0, 1, 25, 100), "0.25/0.250000");
    // A formula that failed to compile yields no points, and the readout keeps step and x but
    // drops the value.
    Formula invalid(true);
    EXPECT_FALSE(invalid.Compile("x*"));
    EXPECT_TRUE(PlotPoints(invalid, TableFormatAt(2), 0, 1, 10, 10).empty());
    EXPECT_EQ(PlotReadout(invalid, TableFormatAt(2), 0.0, 1.0, 11, 50, 100), "#5:0.50");
}

// Numbers are written and read without the user's locale: the same texts under a German one.
TEST(TableHelper, SameUnderGermanLocale) {
    // Copied into a string because a later setlocale call may overwrite the returned text.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Checked before anything has changed: constructing a std::locale with an unknown name throws.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the install step generates de_DE.UTF-8";
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    CheckSamplesAndTexts();
    // Setting the global C++ locale can also set the C one, so the saved C locale is put back
    // last.
    std::locale::global(previous);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
} // namespace qor

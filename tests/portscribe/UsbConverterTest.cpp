// The descriptor text converter: every line form the table writer uses, every message with the
// line it quotes, and the three formatters.
#include "portscribe/DescriptorTextConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::portscribe::test {
namespace {

struct ConverterCase {
    // A plain pointer: the strings built for the long lines have to outlive the case list, which
    // is why they are named variables and not temporaries.
    const char* text;
    std::vector<uint8_t> bytes; // when error is empty
    // Empty for a line that converts; otherwise the whole expected message, and the bytes stay
    // unused.
    std::string error;
};

std::string Values(int count, const char* value) {
    std::string line = "\tdb\t";
    // The comma goes before each value but the first, so three values give "7,7,7".
    for (int i = 0; i < count; ++i)
        line += std::string(i ? "," : "") + value;
    return line;
}

TEST(UsbConverter, LinesGiveTheirBytesOrTheMessageThatQuotesThem) {
    // 128 values are the most that one line may hold; with 129 the converter reports an overflow.
    const std::string values128 = Values(128, "7");
    const std::string values129 = Values(129, "7");
    // Words are stored low byte first, so 0x0112 gives 12 01. The ranges take signed and unsigned
    // values alike: db from -128 to 255, dw from -32768 to 65535, so -1 and 255 both end as FF in
    // a db. A dw has to start at an even offset, which a single db byte before it breaks. Most
    // messages quote the line with its comment and CR and close it with a line feed; the one for
    // an invalid mnemonic names just the word.
    const std::vector<ConverterCase> cases = {
        // words, comments, labels, equates, letter case
        {"\tdw\t0x0112, 8\t; comment", {0x12, 0x01, 0x08, 0x00}, ""},
        {"Label:\tdb\t1,2", {0x01, 0x02}, ""},
        {"USBDH_VERSION equ 0", {}, ""},
        {"\tDW\t1", {0x01, 0x00}, ""},
        {"; a comment line\n\nLabelAlone\n", {}, ""},
        {"\tdw\t0112h\t;\tUSBDH_VERSION\r\n\tdw\t8\r\n", {0x12, 0x01, 0x08, 0x00}, ""},
        // number and character forms
        {"\tdb\t'A', -1, 255", {0x41, 0xFF, 0xFF}, ""},
        {"\tdb\t-128, +127", {0x80, 0x7F}, ""},
        {"\tdw\t0x1a", {0x1A, 0x00}, ""},
        {"\tdw\t1Ah", {0x1A, 0x00}, ""},
        {"\tdw\t0FFFFh, -32768", {0xFF, 0xFF, 0x00, 0x80}, ""},
        {"\tdw\t'D','e',0", {0x44, 0x00, 0x65, 0x00, 0x00, 0x00}, ""},
        {" db  0x12, 0x01,\n", {0x12, 0x01}, ""},
        {values128.c_str(), std::vector<uint8_t>(128, 7), ""},
        // ranges
        {"\tdb\t256", {}, "Numerical Overflow for db (256) in Line 1: \tdb\t256\n"},
        {"\tdb\t1, -129", {}, "Numerical Overflow for db (-129) in Line 1: \tdb\t1, -129\n"},
        {"\tdw\t65536", {}, "Numerical Overflow for dw (65536) in Line 1: \tdw\t65536\n"},
        {"\tdw\t-32769", {}, "Numerical Overflow for dw (-32769) in Line 1: \tdw\t-32769\n"},
        // hexadecimal marks
        {"\tdw\t0x1Ah", {}, "Badly formatted Hex-Value in Line 1: \tdw\t0x1Ah\n"},
        {"\tdw\t1A", {}, "Badly formatted Hex-Value in Line 1: \tdw\t1A\n"},
        {"\tdw\t0x", {}, "Invalid numeric argument in Line 1: \tdw\t0x\n"},
        {"\tdw\tA", {}, "Invalid numeric argument in Line 1: \tdw\tA\n"},
        {"\tdw\t-", {}, "Invalid numeric argument in Line 1: \tdw\t-\n"},
        // alignment: the message quotes the dw line, counted from 1, with its comment and CR
        {"\tdb\t1\r\n\tdw\t2 ; odd\r\n", {}, "Misalignment for dw in Line 2: \tdw\t2 ; odd\r\n"},
        // line forms
        {"\tdw", {}, "Malformed Line 1: \tdw\n"},
        {"\tdw;x", {}, "Malformed Line 1: \tdw;x\n"},
        {"\tdefinebyte\t1", {}, "Malformed Line 1: \tdefinebyte\t1\n"},
        {"\tdw\t   ", {}, "Missing Arguments in Line 1: \tdw\t   \n"},
        {"\tdw\t1 2", {}, "Missing Separator in Line 1: \tdw\t1 2\n"},
        {"\tdw\t12345678901", {}, "Missing Separator in Line 1: \tdw\t12345678901\n"},
        {"\tsegment CONST", {}, "Invalid Mnemonic segment in Line 1\n"},
        {values129.c_str(), {}, "Internal Value Overflow in line 1: " + values129 + "\n"},
    };
    for (const ConverterCase& c : cases) {
        SCOPED_TRACE(c.text);
        const ConvertedBlock block = ConvertDescriptorText(c.text);
        if (c.error.empty()) {
            EXPECT_FALSE(block.Failed()) << block.errorText;
            EXPECT_EQ(block.bytes, c.bytes);
            // The result is the number of bytes, so lines with nothing but labels, comments or
            // equates succeed with 0; -1 is kept for errors.
            EXPECT_EQ(block.result, static_cast<long>(c.bytes.size()));
        } else {
            EXPECT_TRUE(block.Failed());
            EXPECT_EQ(block.result, -1);
            EXPECT_EQ(block.errorText, c.error);
            EXPECT_TRUE(block.bytes.empty()) << "no partial block after an error";
        }
    }
}

TEST(UsbConverter, ValuesWrapInThirtyTwoBitsBeforeTheRangeCheck) {
    // 0xFFFFFFFF is -1 in 32 bits: in range for dw.
    const ConvertedBlock block = ConvertDescriptorText("\tdw\t0xFFFFFFFF");
    EXPECT_FALSE(block.Failed()) << block.errorText;
    // The value passes the range check as -1 and is stored as its low 16 bits, FF FF.
    EXPECT_EQ(block.bytes, (std::vector<uint8_t>{0xFF, 0xFF}));
    // Ten decimal digits past 2^32 wrap around to 1.
    EXPECT_EQ(ConvertDescriptorText("\tdw\t4294967297").bytes, (std::vector<uint8_t>{0x01, 0x00}));
}

TEST(UsbConverter, AnErrorAfterGoodLinesLeavesOnlyTheMessage) {
    const ConvertedBlock block = ConvertDescriptorText("\tdw\t1,2,3\n\tdb\t4\n\tdb\t300\n");
    EXPECT_EQ(block.result, -1);
    EXPECT_TRUE(block.bytes.empty());
    EXPECT_EQ(block.errorText, "Numerical Overflow for db (300) in Line 3: \tdb\t300\n");
    // Empty text is not an error: the result is 0, not -1.
    EXPECT_EQ(ConvertDescriptorText("").result, 0);
}

TEST(UsbConverter, FormattersLayOutWordsAndBytes) {
    // Ten words fill one line of eight and leave two for a second, so both the full and the
    // partial line are covered.
    const std::vector<uint16_t> ten = {0x0112, 1, 2, 3, 4, 5, 6, 7, 0xABCD, 9};
    TextBuffer dw;
    FormatWordsAsDw(dw, ten);
    // A full line ends with the index of its first word and a line end; the partial line gets
    // neither. The dw form drops the comma after the eighth word, because the line is a statement
    // of its own.
    EXPECT_EQ(dw.Text(), "\tdw\t0x0112, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007\t; 0\r\n"
                         "\tdw\t0xABCD, 0x0009");
    TextBuffer c;
    FormatWordsAsC(c, ten);
    // In the C form the comma after the eighth word stays, because the list goes on in the next
    // line. The last value has none.
    EXPECT_EQ(c.Text(), "\t0x0112, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,\t/*     0 */\r\n"
                        "\t0xABCD, 0x0009");
    std::vector<uint8_t> bytes(18);
    // The cast keeps the low byte: 15 * 17 is 0xFF, 16 * 17 = 0x110 becomes 10 and 17 * 17 = 0x121
    // becomes 21.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 17);
    TextBuffer hex;
    FormatBytesAsHex(hex, bytes);
    // A line holds 16 bytes after their offset in four hex digits, so the remaining two stand at
    // 0010.
    EXPECT_EQ(hex.Text(), "0000 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF\r\n0010 10 21");
    // All three formatters write to the same buffer, so output from any one of them for empty
    // input would show.
    TextBuffer empty;
    FormatWordsAsDw(empty, {});
    FormatWordsAsC(empty, {});
    FormatBytesAsHex(empty, {});
    EXPECT_EQ(empty.Text(), "");
}

TEST(UsbConverter, SixteenWordsEndBothLinesWithTheirIndex) {
    const std::vector<uint16_t> words(16, 0);
    TextBuffer dw;
    FormatWordsAsDw(dw, words);
    // The second line starts with word 8 and is full as well, so it gets its index and line end
    // although nothing follows.
    EXPECT_NE(dw.Text().find("\t; 8\r\n"), std::string::npos);
    EXPECT_TRUE(dw.Text().ends_with("\t; 8\r\n"));
}

} // namespace
} // namespace qor::portscribe::test

// Program images: a table of HEX texts with what each must load to or which error it must give,
// binary files, the kinds of image, the word array's growth, and HEX files that objcopy wrote.
// The mutation run feeds damaged HEX text to the reader under the sanitizers.
#include "buildsys/ProgramImage.h"

#include "common/Numbers.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::test {
namespace {

// One HEX record with its length and checksum.
std::string Rec(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
    // Order on the line: data count, address high byte, address low byte, type, then the data. The
    // address counts bytes while the image counts words, so the expected bases below are half of
    // it. The count must fit one byte, so data may hold at most 255 bytes.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t byte : bytes)
        sum = static_cast<uint8_t>(sum + byte);
    // The checksum makes all bytes of the record add up to 0 modulo 256. For the data 1, 2, 3, 4
    // at address 0 the sum is 4 + 10 = 0x0E, and the checksum becomes 0xF2.
    bytes.push_back(static_cast<uint8_t>(-sum));
    std::string line = ":";
    for (uint8_t byte : bytes)
        line += HexToStringWidth(byte, 2);
    return line + "\r\n";
}

// The end record: no data, address 0, type 1, so the checksum is -1, or FF.
const std::string Eof = ":00000001FF\r\n";

// Copies the words into a vector, so that gtest can compare them with a list and print both when
// they differ.
std::vector<uint16_t> WordsOf(const ProgramImage& image) {
    return {image.Words().begin(), image.Words().end()};
}

// Joins folder and name as they are, so the folder must end with its separator. The path is
// returned so that a call can stand directly inside a load.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& bytes) {
    WriteFileBytes(folder + name, bytes);
    return folder + name;
}

TEST(ProgramImage, HexTable) {
    // The defaults describe a load that stopped before it stored a word: base 0, no words, raw
    // data. A failing case lists base and words only when records ahead of the bad one were
    // already taken in.
    struct Case {
        const char* what;
        std::string text;
        std::string error; // empty: the load succeeds
        uint32_t base = 0;
        std::vector<uint16_t> words = {};
        int kind = ImageKind::RawData;
    };
    // Has no line end, so that each case can add its own. The bytes 01 02 03 04 give the words
    // 0x0201 and 0x0403, because the low byte comes first.
    const std::string ok4 = ":0400000001020304F2";
    // Bases are word addresses. Extended linear address 0001 with record address 4 is byte
    // 0x10004, word 0x8002; segment 1000 times 16 gives the same byte. In the jump case the upper
    // half 0x0010 leads to byte 0x100000, word 0x80000, one past the last word allowed from base
    // 0. The line with the length byte above its data has a wrong checksum too, so its expected
    // error also fixes the order: length first, checksum after.
    const Case cases[] = {
        {"one data record, CR LF", ok4 + "\r\n" + Eof, "", 0, {0x0201, 0x0403}},
        {"LF only", ok4 + "\n:00000001FF\n", "", 0, {0x0201, 0x0403}},
        {"lone CR and no last line end", ok4 + "\r:00000001FF", "", 0, {0x0201, 0x0403}},
        {"lower-case digits", ":0400000001020304f2\n" + Eof, "", 0, {0x0201, 0x0403}},
        {"lines after the end record are not read", ok4 + "\r\n" + Eof + "garbage\r\n", "", 0, {0x0201, 0x0403}},
        {"extended linear address 0001", Rec(4, 0, {0x00, 0x01}) + Rec(0, 4, {0x11, 0x22}) + Eof, "", 0x8002, {0x2211}},
        {"first record sets the base", Rec(0, 0x100, {1, 0, 2, 0}) + Rec(0, 0x104, {3, 0}) + Eof, "", 0x80, {1, 2, 3}},
        {"a hole reads 0xFFFF", Rec(0, 0, {1, 0}) + Rec(0, 8, {2, 0}) + Eof, "", 0, {1, 0xFFFF, 0xFFFF, 0xFFFF, 2}},
        {"a later lower record keeps the longer length",
         Rec(0, 0, {1, 2, 3, 4, 5, 6}) + Rec(0, 2, {9, 9}) + Eof,
         "",
         0,
         {0x0201, 0x0909, 0x0605}},
        {"an empty data record", Rec(0, 0, {}) + Eof, "", 0, {}},
        {"odd address", Rec(0, 1, {1, 2}) + Eof, "Invalid odd address!"},
        {"odd count", Rec(0, 0, {1, 2, 3}) + Eof, "Invalid odd data count!"},
        {"empty line", "\r\n" + Eof, "Invalid Hex Format!"},
        {"trailing blank", ok4 + " \r\n" + Eof, "Invalid Hex Format!"},
        {"no colon", "0400000001020304F2\r\n" + Eof, "Invalid Hex Format!"},
        {"odd digit count", ":0400000001020304F\r\n" + Eof, "Invalid Hex Format!"},
        {"a colon alone", ":\r\n" + Eof, "Invalid Hex Format!"},
        {"shorter than the fixed bytes", ":000001FF\r\n" + Eof, "Invalid Hex Format!"},
        {"length byte above the data", ":040000000102F7\r\n" + Eof, "Invalid Hex Format!"},
        {"length byte below the data", ":0200000001020304F4\r\n" + Eof, "Invalid Hex Format!"},
        {"extended address without its two bytes", Rec(4, 0, {}) + Eof, "Invalid Hex Format!"},
        {"wrong checksum, lower case", ":0400000001020304f3\n" + Eof, "Checksum Error!"},
        {"line too long", ":" + std::string(1030, '0') + "\r\n" + Eof, "Line Length Exceeded!"},
        {"record below the base",
         Rec(0, 4, {1, 2}) + Rec(0, 0, {1, 2}) + Eof,
         "Invalid Address Sequence in HexFile",
         2,
         {0x0201}},
        {"a jump beyond 0x80000 words",
         Rec(0, 0, {1, 2}) + Rec(4, 0, {0x00, 0x10}) + Rec(0, 0, {3, 4}) + Eof,
         "Invalid Address Sequence in HexFile",
         0,
         {0x0201}},
        {"start linear and start segment records are read past",
         Rec(5, 0, {0, 0, 0, 0}) + Rec(3, 0, {0, 0, 0, 0}) + Rec(0, 0, {1, 2}) + Eof,
         "",
         0,
         {0x0201}},
        {"extended segment address 1000",
         Rec(2, 0, {0x10, 0x00}) + Rec(0, 4, {0x11, 0x22}) + Eof,
         "",
         0x8002,
         {0x2211}},
        {"start record of the wrong length", Rec(5, 0, {0, 0}) + Eof, "Invalid Hex Format!"},
        {"another record type", Rec(6, 0, {0, 0}) + Eof, "Invalid Record encountered, invalid HexFile"},
        {"no end record", ok4 + "\r\n", "Unexpected End Of File", 0, {0x0201, 0x0403}},
        {"empty file", "", "Unexpected End Of File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramImage image;
        std::string error;
        // Image and error text are new for each case, since a load adds to the text it is given
        // and a failed one leaves words behind.
        EXPECT_EQ(image.LoadHexText(c.text, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(image.Base(), c.base);
        EXPECT_EQ(WordsOf(image), c.words);
        EXPECT_EQ(image.Kind(), c.kind);
    }
}

TEST(ProgramImage, HexImageUpToTheLastKyvWord) {
    ProgramImage image;
    std::string error;
    // Byte address 0xFFFFE is word 0x7FFFF, the last one an image may hold.
    ASSERT_TRUE(image.LoadHexText(Rec(0, 0, {1, 0}) + Rec(4, 0, {0, 0x0F}) + Rec(0, 0xFFFE, {7, 0}) + Eof, error))
        << error;
    // Words 0 through 0x7FFFF are 0x80000 words, so the limit itself is still accepted. The jump
    // case in the HEX table needs one word more and fails.
    EXPECT_EQ(image.Length(), ProgramImage::MaxHexWords);
    EXPECT_EQ(image.WordAt(0x7FFFF), 7);
    // Everything between the two stored words is a hole and reads as erased, however long it is.
    EXPECT_EQ(image.WordAt(0x40000), 0xFFFF);
}

TEST(ProgramImage, HexFileFromDiskAndMissing) {
    ProgramImage image;
    // Messages are appended to the caller's text and a successful load leaves it alone. A caller
    // that reuses the string must clear it, or old text stays in front of the new message.
    std::string error = "before: ";
    const std::string path = WriteFile(ScratchFolder(), "image.hex", ":0400000001020304F2\r\n:00000001FF\r\n");
    EXPECT_TRUE(image.LoadHexFile(path, error));
    EXPECT_EQ(error, "before: ");
    EXPECT_EQ(WordsOf(image), (std::vector<uint16_t>{0x0201, 0x0403}));

    EXPECT_FALSE(image.LoadHexFile(path + ".missing", error));
    EXPECT_EQ(error, "before: Cannot open " + path + ".missing");
}

TEST(ProgramImage, FailedLoadKeepsTheWordsReadAndTheKind) {
    ProgramImage image;
    std::string error;
    // A firmware image: its second word is its length and its words sum to 0.
    ASSERT_TRUE(image.LoadHexText(Rec(0, 0, {0x34, 0x12, 3, 0, 0xC9, 0xED}) + Eof, error)) << error;
    ASSERT_EQ(image.Kind(), ImageKind::Firmware);
    // The first record is valid and sets base 0x10 / 2 = 8 with the words 5 and 6; the second has
    // a single data byte and stops the load. The new words replace the firmware's words even so.
    EXPECT_FALSE(image.LoadHexText(Rec(0, 0x10, {5, 0, 6, 0}) + Rec(0, 0x14, {1}) + Eof, error));
    EXPECT_EQ(error, "Invalid odd data count!");
    EXPECT_EQ(image.Base(), 8u);
    EXPECT_EQ(WordsOf(image), (std::vector<uint16_t>{5, 6}));
    // The kind is settled only by a load that succeeds. After a failure it still describes the
    // earlier image and says nothing about the words now held.
    EXPECT_EQ(image.Kind(), ImageKind::Firmware);
}

TEST(ProgramImage, NoWordOfAnEarlierImageShowsThroughAHole) {
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(image.LoadHexText(Rec(0, 0, {1, 0, 2, 0, 3, 0, 4, 0}) + Eof, error));
    // Writes words 0 and 3 only. Words 1 and 2 still held 2 and 3 from the first load, and
    // shrinking does not erase storage, so the load itself has to see that the gap reads 0xFFFF.
    ASSERT_TRUE(image.LoadHexText(Rec(0, 0, {9, 0}) + Rec(0, 6, {8, 0}) + Eof, error));
    EXPECT_EQ(WordsOf(image), (std::vector<uint16_t>{9, 0xFFFF, 0xFFFF, 8}));
}

TEST(ProgramImage, BinaryFiles) {
    const std::string folder = ScratchFolder();
    ProgramImage image;
    std::string error;
    // Seven bytes make three whole words; without padding the last byte is dropped. The load still
    // returns true, so for binary files a filled error text can be just a warning and the return
    // value decides.
    EXPECT_TRUE(
        image.LoadBinaryFile(WriteFile(folder, "seven.bin", std::string("\x01\x02\x03\x04\x05\x06\x07", 7)), error));
    EXPECT_EQ(error, "Warning: file size in 16bit word is not an integer");
    EXPECT_EQ(image.Base(), 0u);
    EXPECT_EQ(WordsOf(image), (std::vector<uint16_t>{0x0201, 0x0403, 0x0605}));
    // Padded, the last byte is kept with the erased value above it.
    error.clear();
    EXPECT_TRUE(image.LoadBinaryFile(folder + "seven.bin", error, true));
    EXPECT_EQ(error, "Warning: file size in 16bit word is not an integer");
    EXPECT_EQ(WordsOf(image), (std::vector<uint16_t>{0x0201, 0x0403, 0x0605, 0xFF07}));

    error.clear();
    const std::string missing = folder + "none.bin";
    EXPECT_FALSE(image.LoadBinaryFile(missing, error));
    EXPECT_EQ(error, "Can't open " + missing);

    error.clear();
    // An empty file is a valid image of length 0, unlike empty HEX text, which fails for want of
    // an end record.
    EXPECT_TRUE(image.LoadBinaryFile(WriteFile(folder, "empty.bin", ""), error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(image.Length(), 0);
    EXPECT_EQ(image.Kind(), ImageKind::RawData);
}

// Words of an image with the kind and start value DetectImageKind must give.
TEST(ProgramImage, KindTable) {
    // Puts the length into word 1 and makes the last word cancel the sum of the others modulo
    // 0x10000. With {0x1234, 0, 0, 0, 0} word 1 becomes 5, the sum 0x1239 and the last word
    // 0xEDC7. It needs three words or more, since with two the checksum would overwrite the
    // length.
    auto firmware = [](std::vector<uint16_t> words) {
        words[1] = static_cast<uint16_t>(words.size());
        uint16_t sum = 0;
        for (size_t i = 0; i + 1 < words.size(); ++i)
            sum = static_cast<uint16_t>(sum + words[i]);
        words.back() = static_cast<uint16_t>(-sum);
        return words;
    };
    // The filler 0x1111 is not zero, so a word that a case forgot to set cannot pass for a zero
    // the detection looks for. Each index must be below n.
    auto sized = [](size_t n, std::vector<std::pair<size_t, uint16_t>> set) {
        std::vector<uint16_t> words(n, 0x1111);
        for (auto [index, value] : set)
            words[index] = value;
        return words;
    };
    // Demo and style data: a = 4 index words, b = 20, c = 12, so d = 11 and the tag at 2a+1 = 9.
    auto demo = [&](size_t n, std::vector<std::pair<size_t, uint16_t>> set) {
        std::vector<std::pair<size_t, uint16_t>> all = {{0, 4}, {1, 20}, {2, 0}, {3, 12}, {4, 0}};
        // The case's own pairs come after the common ones and so win when an index occurs twice:
        // {3, 11} replaces the 12 and puts c out of range.
        all.insert(all.end(), set.begin(), set.end());
        return sized(n, all);
    };
    struct Case {
        const char* what;
        std::vector<uint16_t> words;
        int kind;
        uint32_t start;
    };
    // Start values of two words have the low word first: 0x1111 and 2 give 0x21111, 5 and 1 give
    // 0x10005. Several cases sit next to a limit: 231 words against 232 for a soundbank, and a
    // demo image of 9 words whose tag would be word 9, just past its end.
    const Case cases[] = {
        {"empty", {}, ImageKind::RawData, 0},
        {"firmware", firmware({0x1234, 0, 0, 0, 0, 0, 0, 0}), ImageKind::Firmware, 0},
        {"firmware, checksum off", {0x1234, 3, 1}, ImageKind::RawData, 0},
        {"encrypted firmware", firmware({0x1234, 0, 0, 0, 0, 0x0004, 0, 0}), ImageKind::EncryptedFirmware, 0},
        {"five words: no sixth word to mark it encrypted", firmware({0x1234, 0, 0, 0, 0}), ImageKind::Firmware, 0},
        {"soundbank", sized(232, {{0, 0x6142}, {1, 0x6B6E}, {2, 0x1111}, {3, 2}}), ImageKind::Soundbank, 0x21111},
        {"soundbank too short", sized(231, {{0, 0x6142}, {1, 0x6B6E}}), ImageKind::RawData, 0},
        {"demo bank 4", sized(24, {{0, 0x6D44}, {1, 0x3456}, {20, 5}, {21, 1}}), ImageKind::DemoBank, 0x10005},
        {"demo bank 3", sized(24, {{0, 0x6D44}, {1, 0x3356}, {20, 5}, {21, 1}}), ImageKind::DemoBank, 0},
        {"old soundbank", sized(10, {{0, 0}, {6, 0x0083}, {7, 0x10}, {8, 2}}), ImageKind::OldSoundbank, 0x20010},
        {"old soundbank, marker off the grid", sized(10, {{0, 0}, {5, 0x0083}}), ImageKind::RawData, 0},
        {"demo data", demo(16, {{9, 0xF9FA}}), ImageKind::DemoData, 11},
        {"demo and title data", demo(16, {{9, 0x4E24}, {10, 100}, {11, 0}}), ImageKind::DemoTitleData, 82},
        {"style data", demo(16, {{13, 0}}), ImageKind::StyleData, 11},
        {"neither", demo(16, {{13, 1}}), ImageKind::RawData, 0},
        {"tag beyond the image", demo(9, {}), ImageKind::RawData, 0},
        {"c out of range", demo(16, {{3, 11}, {9, 0xF9FA}}), ImageKind::RawData, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramImage image;
        // The size must be set before the copy, because Words() covers only the present length and
        // the copy does not grow it.
        image.SetSize(static_cast<int32_t>(c.words.size()));
        std::copy(c.words.begin(), c.words.end(), image.Words().begin());
        // Writing words directly leaves the kind as it was, so detection is called by hand here;
        // the HEX and binary loads in this test run it themselves.
        image.DetectImageKind();
        EXPECT_EQ(image.Kind(), c.kind);
        EXPECT_EQ(image.StartValue(), c.start);
    }
}

TEST(ProgramImage, FirmwareStartsAtItsBase) {
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(image.LoadHexText(Rec(0, 0x200, {0x34, 0x12, 3, 0, 0xC9, 0xED}) + Eof, error)) << error;
    EXPECT_EQ(image.Kind(), ImageKind::Firmware);
    // Firmware starts at the image's base: byte address 0x200 is word 0x100. The firmware rows of
    // the kind table give 0 because their base is 0.
    EXPECT_EQ(image.StartValue(), 0x100u);
}

TEST(ProgramImage, WordArrayGrowsByDoublingAndShrinksInPlace) {
    ProgramImage image;
    EXPECT_EQ(image.Capacity(), 0);
    image.SetSize(3);
    EXPECT_EQ(image.Capacity(), 128);
    EXPECT_EQ(image.WordAt(2), 0xFFFF);
    image.WordAt(2) = 0x1234;
    // One word more than the capacity of 128 forces the array to grow, which must carry the old
    // words over and set the new ones to 0xFFFF.
    image.SetSize(129);
    EXPECT_EQ(image.Capacity(), 256);
    EXPECT_EQ(image.WordAt(2), 0x1234);
    EXPECT_EQ(image.WordAt(128), 0xFFFF);
    image.SetSize(1);
    EXPECT_EQ(image.WordAt(2), 0xFFFF); // outside now
    image.SetSize(3);
    EXPECT_EQ(image.WordAt(2), 0x1234); // the word behind the length stayed
    // A negative size counts as 0, and the storage is kept.
    image.SetSize(-5);
    EXPECT_EQ(image.Length(), 0);
    EXPECT_EQ(image.Capacity(), 256);
}

TEST(ProgramImage, OutOfRangeWordStaysOutOfRange) {
    ProgramImage image;
    image.SetSize(1);
    // WordAt gives something writable even outside the image. The 0 written there must not come
    // back on the next read outside, which has to give 0xFFFF again.
    image.WordAt(7) = 0;
    EXPECT_EQ(image.WordAt(7), 0xFFFF);
    // The cast picks the const overload. The largest index must count as outside too, not wrap
    // round to a word near the start.
    EXPECT_EQ(static_cast<const ProgramImage&>(image).WordAt(0xFFFFFFFF), 0xFFFF);
}

TEST(ProgramImage, CopyFromTakesWordsAndStartButNotBaseOrKind) {
    ProgramImage source, copy;
    std::string error;
    ASSERT_TRUE(source.LoadHexText(Rec(0, 0x200, {0x34, 0x12, 3, 0, 0xC9, 0xED}) + Eof, error));
    EXPECT_TRUE(copy.CopyFrom(source));
    // The source has base 0x100 and is firmware. The copy keeps its own base 0 and raw data kind,
    // yet takes start value 0x100, so base and start value may disagree after a copy.
    EXPECT_EQ(copy.Base(), 0u);
    EXPECT_EQ(copy.StartValue(), 0x100u);
    EXPECT_EQ(copy.Kind(), ImageKind::RawData);
    EXPECT_EQ(WordsOf(copy), WordsOf(source));
}

// objcopy writes the HEX form of a binary; both must load to the same words, read as objcopy
// wrote them: with extended segment address records across 64 KiB below 1 MiB, extended linear
// address records above, and a start address record either way.
TEST(ProgramImage, HexFromObjcopyMatchesTheBinary) {
    std::string bytes;
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes the blocks differ, so a block
    // loaded at the wrong place shows. The count is even, so no byte is dropped from the binary.
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
    const std::string folder = ScratchFolder();
    const std::string binary = WriteFile(folder, "data.bin", bytes);
    ProgramImage fromBinary;
    std::string error;
    ASSERT_TRUE(fromBinary.LoadBinaryFile(binary, error));

    // The second and third address lie 16 bytes below a 64 KiB boundary, so the data crosses it
    // and objcopy has to write a new extended address record in mid-file.
    for (const char* address : {"0", "0x1FFF0", "0x10FFF0"}) {
        SCOPED_TRACE(address);
        const std::string hex = folder + "data.hex";
        ProgramResult run = RunProgram({{"objcopy", "-I", "binary", "-O", "ihex", "--change-addresses", address,
                                         "--set-start", address, binary, hex},
                                        {},
                                        {}});
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        const std::string text = ReadFileBytes(hex);
        // objcopy writes no start record for a start address of 0.
        if (ParseHex(address) != 0) {
            // Segment addressing reaches 1 MiB, 0x100000. Below it the start record is type 03,
            // above it type 05. These text checks prove that the file really holds the records
            // this test is meant to cover.
            const bool segments = ParseHex(address) < 0x100000;
            EXPECT_NE(text.find(segments ? ":04000003" : ":04000005"), std::string::npos) << text;
        }
        if (ParseHex(address) == 0x1FFF0) {
            // Segment 0x2000 is byte 0x20000, the boundary that the data starting at 0x1FFF0
            // crosses.
            EXPECT_NE(text.find(":020000022000"), std::string::npos) << text;
        }
        ProgramImage fromHex;
        ASSERT_TRUE(fromHex.LoadHexFile(hex, error)) << error;
        // 0x10FFF0 gives base 0x87FF8, which is above 0x80000 and still loads: the word limit
        // counts from the image's base, not from address 0.
        EXPECT_EQ(fromHex.Base(), ParseHex(address) / 2);
        EXPECT_EQ(WordsOf(fromHex), WordsOf(fromBinary));
    }
}

TEST(ProgramImageFuzz, MutatedHexTextIsSafe) {
    MutationFuzzOptions options;
    options.seed = 0x6E1;
    options.iterations = 20000;
    options.maxLength = 600;
    // Holds whole records with valid checksums besides single digits, so that mutated text can get
    // beyond the checksum test. :020000040010EA is the record behind the jump of 0x80000 words in
    // the HEX table.
    options.dictionary = {":",
                          "00",
                          "01",
                          "02",
                          "04",
                          "05",
                          "FF",
                          "10",
                          "\r\n",
                          "\n",
                          "\r",
                          ":00000001FF",
                          ":020000040010EA",
                          ":0400000001020304F2",
                          "FFFF",
                          "0000"};
    // The seeds lead to different paths: a plain load; a record below the base 0x8002; a hole at
    // words 0x82 and 0x83 followed by a rewrite of word 0x81; and a firmware image for the kind
    // detection.
    const std::vector<std::string> seeds = {
        ":0400000001020304F2\r\n:00000001FF\r\n",
        Rec(4, 0, {0, 1}) + Rec(0, 4, {0x11, 0x22, 0x33, 0x44}) + Rec(0, 0, {1, 2}) + Eof,
        Rec(0, 0x100, {1, 0, 2, 0}) + Rec(0, 0x108, {3, 0}) + Rec(0, 0x102, {4, 5}) + Eof,
        Rec(0, 0, {0x34, 0x12, 3, 0, 0xC9, 0xED}) + Eof,
    };
    size_t calls = RunMutationFuzz(seeds, options, [](std::string_view text) {
        ProgramImage image;
        std::string error;
        bool loaded = image.LoadHexText(text, error);
        ASSERT_LE(image.Length(), ProgramImage::MaxHexWords);
        // HEX loads give no warnings, so success and an empty text must go together. This holds
        // only because the string is new in each call.
        ASSERT_EQ(loaded, error.empty());
        // Damaged text often leaves fewer than four words or none, so these reads also go past the
        // end, where a stray access would show under the sanitizers.
        for (uint32_t address = image.Base(); address < image.Base() + 4; ++address)
            (void)image.WordAt(address);
    });
    // Each seed runs once unchanged besides the mutations: 4 + 20000 calls. A lower count would
    // mean that the run ended early.
    EXPECT_EQ(calls, seeds.size() + options.iterations);
}

} // namespace
} // namespace qor::test

// The flat image and its files: size, patches, CRC and checksum words, the flat HEX file, plain
// and split binaries, the compressed image and its source export, the image-size overflow, the
// image start offset and files that cannot be created.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/Checksums.h"
#include "linker/IntelHex.h"

#include "common/MemZip.h"

#include <algorithm>
#include <map>

namespace qor::kyvbind::test {
namespace {

// Pairs bytes low byte first, so "\x34\x12" gives 0x1234; an odd last byte is dropped by the
// division. The casts to uint8_t matter where char is signed: a byte of 0x80 or more would
// otherwise widen to a negative number and set the bits of the high byte.
std::vector<uint16_t> WordsOf(const std::string& bytes) {
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[i * 2]) |
                                         static_cast<uint8_t>(bytes[i * 2 + 1]) << 8);
    return words;
}

// Splits at CR LF and returns the lines without it. Text after the last CR LF is not returned but
// fails the check on start, so a bare LF or a cut-off last line shows up as a test failure. Empty
// text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// Reads a fixed-width hex field at a character position. stoi throws when the field does not start
// with a hex digit, and substr when the position is past the end, which fails the test.
int Hex(const std::string& s, size_t at, size_t digits) { return std::stoi(s.substr(at, digits), nullptr, 16); }

// Reads HEX records back into bytes by address; checks every record's checksum and that no data
// record crosses a 64 KB boundary.
std::map<uint64_t, uint8_t> ParseHex(const std::string& text, std::vector<std::string>* extended = nullptr) {
    std::map<uint64_t, uint8_t> bytes;
    // Upper half of the byte address, set by a type 4 record and kept for the data records that
    // follow until the next one. ":020000040001F9" makes it 0x10000.
    uint64_t upper = 0;
    for (const std::string& line : Lines(text)) {
        EXPECT_EQ(line[0], ':');
        // After the colon a record holds the count at character 1, the address at 3, the type at 7
        // and the data from 9, two digits a byte, with the checksum as its last byte.
        const int count = Hex(line, 1, 2);
        const int type = Hex(line, 7, 2);
        int sum = 0;
        // The sum takes in the checksum byte itself, so its low byte must be zero: for
        // ":020000040000FA" it is 02 + 04 + FA = 0x100.
        for (size_t i = 1; i + 1 < line.size(); i += 2)
            sum += Hex(line, i, 2);
        EXPECT_EQ(sum & 0xFF, 0) << line;
        EXPECT_LE(count, 128);
        if (type == 4) {
            upper = static_cast<uint64_t>(Hex(line, 9, 4)) << 16;
            if (extended != nullptr)
                extended->push_back(line);
        } else if (type == 0) {
            const uint64_t address = upper + static_cast<uint64_t>(Hex(line, 3, 4));
            // Compares the 64 KB block of the first and last byte. 0x80 bytes at 0xFF80 end at
            // 0xFFFF and pass; at 0xFF90 they would end at 0x1000F and fail.
            EXPECT_EQ(address >> 16, (address + count - 1) >> 16) << line;
            for (int i = 0; i < count; ++i)
                bytes[address + i] = static_cast<uint8_t>(Hex(line, 9 + 2 * i, 2));
        }
    }
    EXPECT_EQ(Lines(text).back(), ":00000001FF");
    return bytes;
}

// The patch items fill the words from 10h on with 4B45, 1300, 0000 and 1234, where 1300 is the
// final image size in words. The content of image.o ends at word 0x1232; -P 256 takes the size up
// to a multiple of 256 words, 0x1300.
const std::vector<std::string> ImageOptions = {"-r", "-f", "bin,flathex,zbin,zasm", "-w", "10:4B45,#,1234L",
                                               "-P", "256"};

// The extra options follow the shared ones, so a test can give an option such as -f again with its
// own value. The program runs in dir, so relative output names land there, while the object is
// named by its fixture path.
LinkRun LinkImage(const std::filesystem::path& dir, std::vector<std::string> extra) {
    std::vector<std::string> arguments = ImageOptions;
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(Fixture("image.o"));
    return RunKyvbind(dir, arguments);
}

TEST(ImageFiles, AllFlatFormats) {
    const auto dir = ScratchDir();
    const LinkRun run = LinkImage(dir, {"-o", "img.hex"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");

    const std::string bin = ReadText(dir / "img.bin");
    // An assertion, because the word indexes below reach up to 0x12FE.
    ASSERT_EQ(bin.size(), 0x1300u * 2);
    const std::vector<uint16_t> words = WordsOf(bin);
    EXPECT_EQ(std::vector<uint16_t>(words.begin() + 0x10, words.begin() + 0x14),
              (std::vector<uint16_t>{0x4B45, 0x1300, 0x0000, 0x1234}));
    EXPECT_EQ(words[0x400], 0x1111);
    EXPECT_EQ(words[0x1232], 0xABCD);
    // The first word after the segment, which nothing writes, holds the fill word.
    EXPECT_EQ(words[0x1233], 0xFFFF);
    // The last two words are the check words: the CRC at 0x12FE covers the words before it, and
    // the checksum at 0x12FF is chosen so that the whole image, CRC included, adds up to 0 modulo
    // 0x10000.
    EXPECT_EQ(words[0x12FE], Crc16Update(std::span<const uint16_t>(words).first(0x12FE)));
    uint32_t sum = 0;
    for (const uint16_t w : words)
        sum += w;
    EXPECT_EQ(sum & 0xFFFFu, 0u);
    const std::string log = ReadText(dir / "img.link");
    EXPECT_NE(log.find("] Creating Flat Image (9728 Bytes)...\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] Writing Segment text [3635 Words to Address 0400h]...\r\n"), std::string::npos);
    EXPECT_NE(log.find("] Checksum [0000..12FE] written to 12FF: "), std::string::npos);

    std::vector<std::string> extended;
    const auto hex = ParseHex(ReadText(dir / "img.hex"), &extended);
    EXPECT_EQ(Lines(ReadText(dir / "img.hex")).front(), ":020000040000FA");
    // The map counts distinct byte addresses, so a gap in the HEX file makes it smaller than the
    // binary. Only then is it worth comparing byte by byte.
    ASSERT_EQ(hex.size(), bin.size());
    for (const auto& [address, byte] : hex)
        ASSERT_EQ(byte, static_cast<uint8_t>(bin[address])) << address;

    const std::string zbin = ReadText(dir / "img.z.bin");
    std::vector<uint8_t> inflated;
    std::string error;
    ASSERT_TRUE(MemZipDecompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(zbin.data()), zbin.size()),
                                 inflated, error))
        << error;
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), bin);

    const std::vector<std::string> source = Lines(ReadText(dir / "img.z.s"));
    ASSERT_GE(source.size(), 12u);
    EXPECT_EQ(source[0], ";*" + std::string(70, '=') + "*\\");
    EXPECT_EQ(source[1], ";* Autogenerated file by Bindkyv");
    EXPECT_EQ(source[2], ";* File Size:    9728 Bytes");
    EXPECT_EQ(source[3], ";* Compressed  : " + std::to_string(zbin.size()) + " Bytes");
    EXPECT_EQ(source[5], ";*" + std::string(70, '=') + "*/");
    // The length is in words, while the header comment above it gives bytes.
    EXPECT_EQ(source[6], "img_LEN\tequ\t" + std::to_string(zbin.size() / 2));
    EXPECT_EQ(source[7], "img:");
    EXPECT_EQ(source[8], "\tPUBLIC\timg");
    EXPECT_EQ(source[10], "\t;\t<MagicNumber> <UncompSize.> <CompSize...>");
    std::vector<uint16_t> exported;
    for (size_t i = 11; i < source.size(); ++i) {
        ASSERT_EQ(source[i].rfind("\tdw\t", 0), 0u) << source[i];
        EXPECT_NE(source[i].back(), ',');
        const std::string values = source[i].substr(4);
        size_t count = 0;
        // A value takes seven characters: two before the digits, four hex digits and a comma. The
        // third value thus starts at 14 with its digits at 16. The last one has no comma, but the
        // step still goes past the end of the line.
        for (size_t at = 0; at < values.size(); at += 7, ++count)
            exported.push_back(static_cast<uint16_t>(Hex(values, at + 2, 4)));
        EXPECT_LE(count, 16u);
        // Only the last line may hold fewer than 16 values.
        if (i + 1 < source.size()) {
            EXPECT_EQ(count, 16u);
        }
    }
    EXPECT_EQ(exported, WordsOf(zbin));
}

TEST(ImageFiles, SplitBinaryAndImageEnd) {
    const auto dir = ScratchDir();
    // Both options count words: the low file gets 0x4000 words (0x8000 bytes) and the high file
    // the remaining 0x2000 up to the image end at 0x6000.
    const LinkRun run = LinkImage(dir, {"-f", "bin", "-B", "4000", "-E", "6000", "-o", "split.hex"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::filesystem::file_size(dir / "split_low.bin"), 0x8000u);
    EXPECT_EQ(std::filesystem::file_size(dir / "split_high.bin"), 0x4000u);
    EXPECT_FALSE(std::filesystem::exists(dir / "split.bin"));
    std::vector<uint16_t> words = WordsOf(ReadText(dir / "split_low.bin"));
    const std::vector<uint16_t> high = WordsOf(ReadText(dir / "split_high.bin"));
    words.insert(words.end(), high.begin(), high.end());
    // The CRC sits in the second last word of the whole image, in the high file, but covers the
    // low file too, so the halves are joined before it is computed.
    EXPECT_EQ(words[0x5FFE], Crc16Update(std::span<const uint16_t>(words).first(0x5FFE)));
}

TEST(ImageFiles, ImageSizeOverflowWritesNoImage) {
    const auto dir = ScratchDir();
    const LinkRun run = LinkImage(dir, {"-E", "1000", "-o", "over.hex"});
    // Needed and permitted size, in hex words. The console gets the message with LF, the log with
    // CR LF.
    EXPECT_EQ(run.out, "Error: Image Size Overflow (1300/1000)\n");
    for (const char* name : {"over.hex", "over.bin", "over.z.bin", "over.z.s"})
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    EXPECT_NE(ReadText(dir / "over.link").find("\r\nError: Image Size Overflow (1300/1000)\r\n"), std::string::npos);
}

TEST(ImageFiles, ImageStartOffset) {
    const auto dir = ScratchDir();
    // Runs without ImageOptions, whose patches at word 10h would count as content before the
    // start. The file leaves out the first 0x100 words, so image word 0x12FE is file word 0x11FE,
    // and the CRC covers only the words written.
    const LinkRun run =
        RunKyvbind(dir, {"-r", "-f", "bin", "-I", "100", "-P", "256", "-o", "s.hex", Fixture("image.o")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::filesystem::file_size(dir / "s.bin"), (0x1300u - 0x100u) * 2);
    const std::vector<uint16_t> words = WordsOf(ReadText(dir / "s.bin"));
    EXPECT_EQ(words[0x12FE - 0x100], Crc16Update(std::span<const uint16_t>(words).first(0x12FE - 0x100)));

    // Each of these is an error: the link fails and writes no image.
    const struct {
        // LinkImage adds the patches at 10h to each of these links. As the output must match
        // exactly, the last two rows also show that the start is checked against the size, and the
        // split binary refused, before the content below the start is looked at.
        std::vector<std::string> options;
        const char* message;
    } refused[] = {
        // The patches lie below the start: their words are not the fill word.
        {{"-f", "bin", "-I", "100", "-o", "s.hex"}, "ERROR: Content before Image Start at 00010: 4B45\n"},
        {{"-f", "bin", "-I", "1300", "-o", "s.hex"}, "ERROR: Image Start (01300) after Image Size (01300)\n"},
        {{"-f", "bin", "-I", "100", "-B", "800", "-o", "s.hex"}, "ERROR: Image Start not supported for Split Binary\n"},
    };
    for (const auto& c : refused) {
        const LinkRun failed = LinkImage(dir, c.options);
        EXPECT_NE(failed.status, 0) << c.message;
        EXPECT_EQ(failed.out, c.message);
        EXPECT_FALSE(std::filesystem::exists(dir / "s.bin")) << c.message;   // also the earlier run's
        EXPECT_FALSE(std::filesystem::exists(dir / "s_low.bin")) << c.message;
    }
}

TEST(ImageFiles, PatchesBeforeObjectsAreOverwrittenBySegments) {
    const auto dir = ScratchDir();
    const LinkRun run = LinkImage(dir, {"-f", "bin", "-W", "3FF:AAAA,BBBB", "-o", "w.hex"});
    EXPECT_EQ(run.out, "");
    const std::vector<uint16_t> words = WordsOf(ReadText(dir / "w.bin"));
    // The patch covers 3FF and 400. AAAA stays, since no segment reaches 3FF, while BBBB gives way
    // to the first word of the segment at 400.
    EXPECT_EQ(words[0x3FF], 0xAAAA);
    EXPECT_EQ(words[0x400], 0x1111);
    // Word 1233 is the first one after the content. It is refused although the finished image
    // would run to 1300: patches are held against the size before padding.
    const LinkRun beyond = LinkImage(dir, {"-f", "bin", "-w", "1233:1", "-o", "x.hex"});
    EXPECT_EQ(beyond.out, "Error: Patch at 1233 outside Image (1233)\n");
}

TEST(ImageFiles, ChecksumAreas) {
    const auto dir = ScratchDir();
    const LinkRun run = LinkImage(dir, {"-f", "bin", "-C", "400,1000,1234", "-C", "0,0,0", "-o", "c.hex"});
    EXPECT_EQ(run.out, "");
    const std::vector<uint16_t> words = WordsOf(ReadText(dir / "c.bin"));
    uint32_t area = 0;
    // The end of the area is exclusive: words 0x400 to 0xFFF must add up to the requested 1234.
    // They count in the whole image's sum as well, so that sum comes out as 0 only if its own
    // check word allows for the one of the area.
    for (uint32_t i = 0x400; i < 0x1000; ++i)
        area += words[i];
    EXPECT_EQ(area & 0xFFFFu, 0x1234u);
    uint32_t all = 0;
    for (const uint16_t w : words)
        all += w;
    EXPECT_EQ(all & 0xFFFFu, 0u);
    const LinkRun outside = LinkImage(dir, {"-f", "bin", "-C", "400,2000", "-o", "d.hex"});
    EXPECT_EQ(outside.out, "Error: Checksum Area [0400..2000] outside Image (1300)\n");
}

TEST(ImageFiles, FilesThatCannotBeCreated) {
    const auto dir = ScratchDir();
    // With -V the log goes to standard output too. All four messages are expected from one link,
    // so a file that cannot be created must not stop the others from being tried.
    const LinkRun run = LinkImage(dir, {"-V", "-o", "missing/img.hex"});
    EXPECT_NE(run.out.find("Can't create HEX File missing/img.hex\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Can't create BIN File missing/img.bin\n"), std::string::npos);
    EXPECT_NE(run.out.find("Can't create BIN File missing/img.z.bin\n"), std::string::npos);
    EXPECT_NE(run.out.find("Can't create SRC File missing/img.z.s\n"), std::string::npos);
    EXPECT_NE(run.status, 0);
    const LinkRun segments = RunKyvbind(dir, {"-r", "-o", "missing/f.hex", Fixture("image.o")});
    EXPECT_NE(segments.out.find("\nCan't create missing/f.hex\n"), std::string::npos) << segments.out;
}

TEST(ImageFiles, SourceExportLabel) {
    const auto dir = ScratchDir();
    // The label comes from the file name without its last extension. The leading digit, the hyphen
    // and the dot are dropped, so "9my-img.v2" gives "myimgv2"; the file name itself keeps them.
    // With -S the given label is used instead.
    LinkImage(dir, {"-f", "zasm", "-o", "9my-img.v2.hex"});
    EXPECT_NE(ReadText(dir / "9my-img.v2.z.s").find("\r\nmyimgv2_LEN\tequ\t"), std::string::npos);
    LinkImage(dir, {"-f", "zasm", "-S", "Boot_Image", "-o", "x.hex"});
    EXPECT_NE(ReadText(dir / "x.z.s").find("\r\nBoot_Image:\r\n\tPUBLIC\tBoot_Image\r\n"), std::string::npos);
}

TEST(IntelHex, ExtendedAddressRecords) {
    // 0x9000 words are 0x12000 bytes, enough to cross the 64 KB boundary once, at word 0x8000.
    std::vector<uint16_t> words(0x9000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(i);
    IntelHexWriter hex;
    hex.WriteIntelHex(0, words);
    hex.End();
    std::vector<std::string> extended;
    const auto bytes = ParseHex(hex.Text(), &extended);
    EXPECT_EQ(bytes.size(), 0x12000u);
    EXPECT_EQ(extended, (std::vector<std::string>{":020000040000FA", ":020000040001F9"}));
    const std::vector<std::string> lines = Lines(hex.Text());
    EXPECT_EQ(lines[0], ":020000040000FA");
    EXPECT_EQ(lines[1].substr(0, 9), ":80000000");
    const auto at = std::find(lines.begin(), lines.end(), ":020000040001F9");
    ASSERT_NE(at, lines.end());
    // After the boundary the 16-bit record address starts again from 0000.
    EXPECT_EQ((at + 1)->substr(0, 9), ":80000000");

    // A segment at word 0x9000 starts at byte 0x12000: its upper bits are announced first.
    IntelHexWriter segment;
    segment.WriteIntelHex(0x9000, std::span<const uint16_t>(words).first(1));
    // Byte 0x12000 splits into upper half 0001 and record address 2000. The one data word is 0, so
    // the checksum is that of 02 + 20 = 22, which is DE. There is no end record, because End was
    // not called.
    EXPECT_EQ(segment.Text(), ":020000040001F9\r\n:022000000000DE\r\n");
}

TEST(Crc16, KnownValue) {
    // "12345678" as little-endian words.
    const uint16_t words[] = {0x3231, 0x3433, 0x3635, 0x3837};
    EXPECT_EQ(Crc16Update(words), 0xC822);
    // No words leave the CRC at its starting value, 0.
    EXPECT_EQ(Crc16Update({}), 0x0000);
}

} // namespace
} // namespace qor::kyvbind::test

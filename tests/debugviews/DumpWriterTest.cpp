// The memory view's dump files: the HTML, CSV and C forms against golden files, the format
// chosen by the extension, escaping in the HTML page, and binary dumps read in bounded pieces
// that leave no file when they fail or are cancelled.
#include "debugviews/DumpWriter.h"

#include "debug/target/CoreRegisters.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

// Two rows of the words layout, the second one short.
DumpTable WordsTable() {
    DumpTable table;
    table.titles = {"Address", "+0", "+1", "ASCII"};
    // The ASCII column gives each word's low byte first: 4142 reads "BA" and 0043 reads "C.", a
    // dot standing for the zero byte. The dashes fill the place of a word the short row lacks,
    // which adds no characters to its ASCII text.
    table.rows = {{"0012:0100", "4142", "0043", "BAC."}, {"0012:0102", "0001", "----", ".."}};
    return table;
}

TEST(DumpWriter, TextFormatsMatchTheirGoldenFiles) {
    const DumpTable table = WordsTable();
    EXPECT_EQ(DumpHtmlPage("buffer#4", table.titles).Page("Demo \xE9", table.rows),
              test::ReadFileBytes(test::FixturePath("dump/words.html")));
    EXPECT_EQ(DumpCsvText("Demo", "buffer#4", table), test::ReadFileBytes(test::FixturePath("dump/words.csv")));
    EXPECT_EQ(DumpCText("Demo", "buffer#4", table), test::ReadFileBytes(test::FixturePath("dump/words.c")));
}

// Letter case does not matter, and an extension without a format of its own, or none, falls back
// to CSV.
TEST(DumpWriter, TheExtensionChoosesTheFormat) {
    const struct {
        const char* path;
        DumpFormat format;
    } cases[] = {
        {"d.html", DumpFormat::Html}, {"d.HTM", DumpFormat::Html},    {"d.bin", DumpFormat::Binary},
        {"d.c", DumpFormat::CSource}, {"d.CPP", DumpFormat::CSource}, {"d.txt", DumpFormat::Csv},
        {"d.csv", DumpFormat::Csv},   {"dump", DumpFormat::Csv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpFormatOfPath(c.path), c.format) << c.path;

    const std::string folder = test::ScratchFolder();
    std::string error;
    ASSERT_TRUE(WriteDumpText(folder + "d.txt", DumpFormatOfPath(folder + "d.txt"), "Demo", "x", WordsTable(), error));
    // The first line carries the title, the expression and the table's size, with the titles row
    // following at once. The 36 characters end three letters into "Address".
    EXPECT_EQ(test::ReadFileBytes(folder + "d.txt").substr(0, 36), "Demo,Dump for,x,columns,4,rows,2\nAdd");
}

// Covers the four places where text enters the page: title, heading, column title and cell. The
// ampersands must be escaped before or together with the other characters, or "&lt;" would come
// out as "&amp;lt;".
TEST(DumpWriter, ExpressionsAndTitlesAreEscapedInThePage) {
    const std::string page = DumpHtmlPage("a<b && c>\"d\"", {"<T>"}).Page("P&Q", {{"<x>"}});
    EXPECT_NE(page.find("<title>P&amp;Q</title>"), std::string::npos);
    EXPECT_NE(page.find("<H3>Dump for a&lt;b &amp;&amp; c&gt;&quot;d&quot;</H3>"), std::string::npos);
    EXPECT_NE(page.find("<TH>&lt;T&gt;</TH>"), std::string::npos);
    EXPECT_NE(page.find("<TD>&lt;x&gt;</TD>"), std::string::npos);
}

// The writer does not create missing folders; it fails with this text.
TEST(DumpWriter, AFileThatCannotBeCreatedSaysSo) {
    std::string error;
    EXPECT_FALSE(
        WriteDumpText(test::ScratchFolder() + "no/such/d.csv", DumpFormat::Csv, "T", "x", WordsTable(), error));
    EXPECT_EQ(error, "Cannot create file");
}

class BinaryDump : public ::testing::Test {
protected:
    void SetUp() override {
        target.SetRunState(ITargetAccess::RunStateHalted);
        for (int index = 0; index < CoreRegister::Count; ++index)
            target.SetRegister(index, 0);
        // Word i holds i with its two bytes swapped, so word 1 is 0x0100 and word 0x201 is 0x0102.
        // No two of the 1300 words are equal, so a piece read from or written to the wrong place
        // shows up.
        for (uint32_t i = 0; i < 1300; ++i)
            target.SetMemory(0x1000 + i, static_cast<uint16_t>(0x0100 * (i & 0xFF) + (i >> 8)));
        location.Set(LocationKind::DataPage, 0x1000);
    }
    // Puts all callbacks into one list so that their order can be compared: the total goes in
    // negated, the running counts as they are. The total takes an entry as well, so cancelAfter =
    // 1 lets one piece through before the cancel answers true.
    DumpProgress Recording() {
        return {[this](uint32_t total) { steps.push_back(-static_cast<int>(total)); },
                [this](uint32_t done) { steps.push_back(static_cast<int>(done)); },
                [this] { return steps.size() > cancelAfter; }};
    }

    test::RecordingTargetAccess target;
    TargetLocation location;
    std::string folder = test::ScratchFolder();
    std::vector<int> steps;
    // Far above the entries these dumps make, so a test that leaves it alone is not cancelled.
    size_t cancelAfter = 1000;
    std::string error;
};

// The size is given in units of one byte here, while the target is read in words: 2403 bytes round
// up to 1202 words, read as 512, 512 and 178. The file is still cut to 2403 bytes.
TEST_F(BinaryDump, MemoryIsReadInPiecesAndWrittenLowByteFirst) {
    // 1201 words and one byte more: the last word gives its low byte.
    ASSERT_TRUE(WriteBinaryDump(folder + "m.bin", {target, location, 1, 2403}, Recording(), error)) << error;
    EXPECT_EQ(steps, (std::vector<int>{-1202, 512, 1024, 1202}));
    const std::string bytes = test::ReadFileBytes(folder + "m.bin");
    ASSERT_EQ(bytes.size(), 2403u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x00\x01", 4));
    // Word 0x201 is 513, the second word of the second piece, so this checks that the pieces join
    // without a gap or an overlap.
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * 0x201]), 0x02);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * 0x201 + 1]), 0x01);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2402]), 0x04) << "low byte of word 1201 (0x4B1)";

    // Internal RAM is read word by word.
    target.SetIram(5, 0xA1B2);
    TargetLocation iram;
    iram.Set(LocationKind::InternalRam, 5);
    // Empty callbacks are accepted: progress and cancelling are both optional.
    ASSERT_TRUE(WriteBinaryDump(folder + "i.bin", {target, iram, 2, 1}, {}, error)) << error;
    EXPECT_EQ(test::ReadFileBytes(folder + "i.bin"), "\xB2\xA1");
}

// The three ways to end early share one rule: the file at the target path is what it was before
// the call, whether absent or holding older content.
TEST_F(BinaryDump, ACancelledOrFailedDumpLeavesNoFile) {
    cancelAfter = 1;
    EXPECT_FALSE(WriteBinaryDump(folder + "c.bin", {target, location, 2, 1200}, Recording(), error));
    EXPECT_EQ(error, "Cancelled");
    // The total is entry one and the first piece entry two, which exceeds cancelAfter, so the
    // second piece is not reported.
    EXPECT_EQ(steps, (std::vector<int>{-1200, 512}));
    EXPECT_FALSE(std::filesystem::exists(folder + "c.bin"));

    // A failed read keeps the file that was there and leaves nothing else.
    test::WriteFileBytes(folder + "f.bin", "old");
    // Word 700 lies in the second piece, so the first 512 words have been read by the time the
    // failure comes. The old content must survive even then.
    target.FailMemoryAt(0x1000 + 700);
    EXPECT_FALSE(WriteBinaryDump(folder + "f.bin", {target, location, 2, 1200}, {}, error));
    EXPECT_EQ(error, "Reading the target failed");
    EXPECT_EQ(test::ReadFileBytes(folder + "f.bin"), "old");
    // The one entry is f.bin itself; a partial or temporary file left by either failed dump would
    // raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // Without a halted target there is nothing to read.
    target.SetRunState(0);
    EXPECT_FALSE(WriteBinaryDump(folder + "n.bin", {target, location, 2, 4}, {}, error));
    EXPECT_FALSE(std::filesystem::exists(folder + "n.bin"));
}

} // namespace
} // namespace qor

// The descriptor table: golden texts for the configurations whose layout differs (RPC or DFU
// alone, the compatible-ID descriptor shared by both speeds, strings across lines, an odd
// configuration length, a padded interface table, a full high-speed set), and a property test
// over random valid records that walks every offset of the converted table.
#include "portscribe/ConfigValidation.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/DescriptorTable.h"
#include "portscribe/DescriptorTextConverter.h"
#include "portscribe/UcfFile.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/portscribe/GoldenText.h"
#include "tests/portscribe/UsbDescTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace qor::portscribe::test {
namespace {

// Builds descriptor sets from records, writes them as assembler table text and converts that text
// into 16-bit words, then checks both forms. Offsets inside the table count words from its start,
// and the tests follow them: word 2 leads to the full-speed information block, word 3 to the
// high-speed one, word 4 to the MSO table, and word 8 starts the string table. Named records pin
// particular layouts, and a seeded generator feeds the walk over the offsets. BuildValid returns a
// value and so can only use EXPECT; a null set would reach its caller.
std::unique_ptr<DescriptorSet> BuildValid(const ConfigRecord& record) {
    MessageList messages;
    EXPECT_TRUE(ValidateConfig(record, BandwidthStatusOf(record), messages))
        << (messages.Empty() ? "" : messages.Entries()[0].text);
    ScriptedPrompt prompt;
    auto set = BuildDescriptorSet(record, prompt);
    EXPECT_NE(set, nullptr);
    return set;
}

std::string TableText(DescriptorSet& set) {
    TextBuffer text;
    WriteDescriptorTable(set, text);
    return text.Text();
}

// The words of the converted table.
std::vector<uint16_t> TableWords(DescriptorSet& set) {
    const ConvertedBlock block = ConvertDescriptorText(TableText(set));
    EXPECT_FALSE(block.Failed()) << block.errorText;
    return block.Words();
}

ConfigRecord FullSpeedRpcOnly() {
    ConfigRecord record = PlainRecord(0xCA00);
    record.BulkType = 1;
    return record;
}

ConfigRecord FullSpeedDfuOnly() {
    ConfigRecord record = PlainRecord(0xCA00);
    // DFU stands without RPC because validation refuses the two together, and a count of 1 puts
    // only row 0 in use.
    record.DfuType = 1;
    record.DfuAltCount = 1;
    record.DfuAlt[0].DfuTfrSize = 1024;
    return record;
}

// RPC at both speeds under the same interface number.
ConfigRecord HighSpeedRpcOnly() {
    ConfigRecord record = PlainRecord(0xCA01);
    record.BulkType = 1;
    return record;
}

// Audio in and out and a MIDI port pair at full speed: four interfaces; the product "Audio".
ConfigRecord FullSpeedAudioMidi() {
    ConfigRecord record = PlainRecord(0xCA00);
    record.ProductString = u"Audio";
    record.AudioLoRate = 0x006;
    record.AudioLoIn = 2;
    record.AudioLoOut = 2;
    record.FeatInMute = 1;
    record.FeatOutMute = 1;
    record.FeatOutVolume = 1;
    record.MidiInChn = 1;
    record.MidiOutChn = 1;
    // Each counted MIDI port needs a name, or validation answers that some ports are not named.
    record.MidiInName[0] = u"Keys";
    record.MidiOutName[0] = u"Synth";
    return record;
}

// One MIDI port pair alone: a configuration of 101 bytes.
ConfigRecord FullSpeedOddLength() {
    ConfigRecord record = PlainRecord(0xCA00);
    record.MidiInChn = 1;
    record.MidiOutChn = 1;
    record.MidiInName[0] = u"Keys";
    record.MidiOutName[0] = u"Synth";
    return record;
}

struct GoldenCase {
    const char* name;
    ConfigRecord record;
};

TEST(UsbTable, TablesMatchTheirGoldenFiles) {
    const std::vector<GoldenCase> cases = {
        {"fs_rpc_only", FullSpeedRpcOnly()},          {"fs_dfu_only", FullSpeedDfuOnly()},
        {"hs_rpc_only", HighSpeedRpcOnly()},          {"fs_audio_midi", FullSpeedAudioMidi()},
        {"fs_odd_length", FullSpeedOddLength()},      {"hs_full", FixtureConfig("hs_full")},
        {"dfu_mode_only", FixtureConfig("dfu_only")},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = BuildValid(c.record);
        ASSERT_NE(set, nullptr);
        TextBuffer text;
        WriteBanner(text, *set, ";", FrozenVersion, c.name);
        WriteDescriptorTable(*set, text);
        ExpectGolden(std::string(c.name) + ".s", text.Text());
        // Written again, the set gives the same table (its shared tables start afresh).
        TextBuffer again;
        WriteBanner(again, *set, ";", FrozenVersion, c.name);
        WriteDescriptorTable(*set, again);
        EXPECT_EQ(again.Text(), text.Text());
    }
}

TEST(UsbTable, RpcOnlyAtFullSpeedHasOneCompatibleIdDescriptorAndNoAudio) {
    auto set = BuildValid(FullSpeedRpcOnly());
    const std::string text = TableText(*set);
    const std::vector<uint16_t> words = TableWords(*set);
    ASSERT_GE(words.size(), 8u);
    // Word 2 holds the offset of the full-speed information block and word 4 that of the MSO
    // table; word 3 must be 0 because there is no high-speed part.
    const uint16_t fsInfo = words[2];
    const uint16_t mso = words[4];
    EXPECT_EQ(std::vector<uint16_t>(words.begin(), words.begin() + 8),
              (std::vector<uint16_t>{0x0112, 8, fsInfo, 0, mso, set->DeviceType(), 0, 0}));
    ASSERT_LT(fsInfo + 9u, words.size());
    // Word 3 would lead to the audio control table; here it and the words up to 8 must be 0.
    for (size_t i = 3; i <= 8; ++i)
        EXPECT_EQ(words[fsInfo + i], 0) << "information word " << i;
    ASSERT_LT(mso + 3u, words.size());
    EXPECT_NE(words[mso + 2], 0);
    EXPECT_EQ(words[mso + 3], 0) << "MsWinusbDescHs";
    // Two steps of indirection: the first MSO word is an offset, and the word found there starts a
    // string descriptor of type 3 with length 0x12, 18 bytes.
    EXPECT_EQ(words[words[mso]], 0x0312) << "MSFT100 string descriptor";
    EXPECT_NE(text.find("'2','4','8','5','-','2','4','8','5'"), std::string::npos) << "the RPC GUID";
    EXPECT_NE(text.find(";MsWinusbDescFs:\r\n"), std::string::npos);
    EXPECT_EQ(text.find(";MsWinusbDescHs:"), std::string::npos);
    EXPECT_NE(text.find("\tdb\t0x00, 0x01\t\t; Interface # & Reserved\r\n\tdb\t'W', 'I', 'N', 'U', 'S', 'B'"),
              std::string::npos);
    EXPECT_NE(text.find("\tdb\t1\t; Number of Interfaces\r\n\tdb\t10\t; USBIF_BULK\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.find("AC Control Table"), std::string::npos);
}

TEST(UsbTable, DfuAloneGivesTheDfuGuid) {
    auto set = BuildValid(FullSpeedDfuOnly());
    const std::string text = TableText(*set);
    EXPECT_NE(text.find("'2','6','7','d','-','4','7','d','d'"), std::string::npos);
    EXPECT_EQ(text.find("'2','4','8','5','-','2','4','8','5'"), std::string::npos);
}

// One shared descriptor means that MSO words 2 and 3, one for each speed, hold the same offset,
// and the text has no separate high-speed label. at() throws on a bad offset, which fails the test
// instead of reading past the end.
TEST(UsbTable, EqualInterfaceNumbersShareTheCompatibleIdDescriptor) {
    auto set = BuildValid(HighSpeedRpcOnly());
    const std::vector<uint16_t> words = TableWords(*set);
    const uint16_t mso = words.at(4);
    EXPECT_NE(words.at(mso + 2), 0);
    EXPECT_EQ(words.at(mso + 3), words.at(mso + 2));
    EXPECT_EQ(TableText(*set).find("MsWinusbDescHs:"), std::string::npos);
}

// A string begins with type 3 and its byte length in one word. The 16 units of the configuration
// name take 2 * 16 + 2 = 34 bytes, hence 0x0322, and 17 words, which split into lines of 8, 8 and
// 1.
TEST(UsbTable, StringsFillLinesOfEightWords) {
    auto set = BuildValid(FullSpeedAudioMidi());
    const std::string text = TableText(*set);
    // Audio has 5 units: 2 * 5 + 2 = 12, hence 0x030C, and the six words fit on one line.
    EXPECT_NE(text.find("\tdw\t0x030C, 0x0041, 0x0075, 0x0064, 0x0069, 0x006F\r\n"), std::string::npos);
    // "Internal" is absent at full speed; "FullSpeed Config" has 16 units: three lines.
    EXPECT_NE(text.find("\tdw\t0x0322, 0x0046, 0x0075, 0x006C, 0x006C, 0x0053, 0x0070, 0x0065\r\n"
                        "\tdw\t0x0065, 0x0064, 0x0020, 0x0043, 0x006F, 0x006E, 0x0066, 0x0069\r\n"
                        "\tdw\t0x0067\r\n"),
              std::string::npos);
}

// The dummy fills 101 bytes up to 102, which is 51 words, but neither the length word nor the
// total in the comment line counts it.
TEST(UsbTable, AnOddConfigurationGetsItsDummyByte) {
    auto set = BuildValid(FullSpeedOddLength());
    ASSERT_EQ(set->FullSpeedDevice()->Configuration()->TotalLength(), 101);
    const std::string text = TableText(*set);
    EXPECT_NE(text.find(" db 0 ; Appended Dummy to maintain WORD-Boundary\r\n;.. total Length: 101 Bytes\r\n"),
              std::string::npos);
    const std::vector<uint16_t> words = TableWords(*set);
    const uint16_t config = words.at(words.at(2) + 2);
    EXPECT_EQ(words.at(config), 101);
    // 1 + 51 words later the interface table begins: two interfaces, no padding.
    EXPECT_EQ(words.at(config + 1 + 51), 2 | (USBIF_MIDI_DUMMY << 8));
}

// One count byte and four type codes make 5 bytes, so a zero byte brings them to 6. Words hold the
// low byte first: 4 and 1 give 0x0104, 4 and 3 give 0x0304, 6 and 0 give 0x0006.
TEST(UsbTable, FourInterfacesArePaddedToThreeWords) {
    auto set = BuildValid(FullSpeedAudioMidi());
    const std::string text = TableText(*set);
    EXPECT_NE(text.find("\tdb\t4\t; Number of Interfaces\r\n\tdb\t1\t; USBIF_AUDIO_CONTROL\r\n"
                        "\tdb\t4\t; USBIF_AUDIO_OUT\r\n\tdb\t3\t; USBIF_AUDIO_IN\r\n\tdb\t6\t; USBIF_MIDI\r\n"
                        "\tdb\t0 ; Added to match WORD boundary\r\n\r\n"),
              std::string::npos);
    const std::vector<uint16_t> words = TableWords(*set);
    const uint16_t interfaces = words.at(words.at(2) + 9);
    EXPECT_EQ(std::vector<uint16_t>(words.begin() + interfaces, words.begin() + interfaces + 3),
              (std::vector<uint16_t>{0x0104, 0x0304, 0x0006}));
}

// A raw line break in a name would end the comment and leave the rest to be read as table source.
// In the product name the line feed, the carriage return, 0x01 and 0x20AC each turn into one
// question mark.
TEST(UsbTable, NamesWithControlCharactersStayInsideTheirCommentLines) {
    ConfigRecord record = PlainRecord(0xCA00);
    record.ProductString = u"Two\nLines\r\x01\x20AC";
    auto set = BuildValid(record);
    TextBuffer text;
    WriteBanner(text, *set, ";", FrozenVersion, "Conf\nig");
    WriteDescriptorTable(*set, text);
    EXPECT_NE(text.Text().find("; Two?Lines???\r\n"), std::string::npos);
    EXPECT_NE(text.Text().find("; Configuration: Conf?ig\r\n"), std::string::npos);
    EXPECT_FALSE(ConvertDescriptorText(text.Text()).Failed());
}

TEST(UsbTable, EquatesNameTheHeaderWordsAndTypeCodes) {
    TextBuffer text;
    WriteEquates(text);
    ExpectGolden("equates.inc", text.Text());
    EXPECT_FALSE(ConvertDescriptorText(text.Text()).Failed());
    EXPECT_EQ(ConvertDescriptorText(text.Text()).result, 0) << "equates produce no words";
}

// A record with random choices of every kind of interface; most pass validation.
ConfigRecord RandomRecord(std::mt19937& random) {
    // Gives 0 to n - 1. The standard fixes the sequence of mt19937 and the remainder adds no
    // library-specific step, so the seed fixes the records. An added or moved draw changes the
    // choices after it.
    const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    static constexpr uint32_t Chips[] = {0xCA00, 0xCA01, 0xCA02, 0xCA03, 0xCA04, 0xCA05};
    static const char16_t* const Names[] = {
        u"Kelvo",     u"Box (Pro)",  u"A",
        u"Ünïcode Ω", u"Line\nFeed", u"A rather long product name of sixty characters or so ....."};
    ConfigRecord record = PlainRecord(Chips[pick(6)]);
    // 1 + pick(0xFFFF) covers 1 to 0xFFFF: 0 counts as not specified, and 0x10000 is out of range.
    record.VendorID = 1 + pick(0xFFFF);
    record.ProductID = 1 + pick(0xFFFF);
    record.HsProductID = 1 + pick(0xFFFF);
    record.VersionNo = pick(0x10000);
    record.VendorString = Names[pick(6)];
    record.ProductString = Names[pick(6)];
    record.EnableSerno = pick(2);
    record.IsBusPowered = pick(2);
    record.BusPower = 100 + pick(400);
    record.FeatInMute = pick(2);
    record.FeatOutMute = pick(2);
    record.FeatOutTone = pick(2);
    record.FeatOutVolume = pick(2);
    static constexpr uint32_t LoChannels[] = {0, 1, 2, 4};
    record.AudioLoRate = pick(8);
    record.AudioLoIn = LoChannels[pick(4)];
    record.AudioLoOut = LoChannels[pick(4)];
    record.AudioLoBits = pick(2) ? 24 : 16;
    static constexpr uint32_t HiRates[] = {0x001, 0x002, 0x004, 0x010, 0x020, 0x080, 0x100};
    record.AudioHiRate = 0;
    // Each rate joins with a chance of about one in three, so the mask can stay 0; a high-speed
    // record with channels is then refused.
    for (uint32_t bit : HiRates)
        record.AudioHiRate |= pick(3) == 0 ? bit : 0;
    record.AudioHiIn = pick(9);
    record.AudioHiOut = pick(9);
    record.AudioHiBits = pick(2) ? 24 : 16;
    record.AudioHiInName.fill(u"In");
    record.AudioHiOutName.fill(u"Out");
    // Up to 16 ports in about a third of the draws; 17 would be out of range.
    record.MidiInChn = pick(3) == 0 ? pick(17) : 0;
    record.MidiOutChn = pick(3) == 0 ? pick(17) : 0;
    record.MidiInName.fill(u"Port");
    record.MidiOutName.fill(u"Port");
    record.LegacyWin7 = pick(2);
    record.DfuType = pick(4) == 0 ? pick(3) : 0;
    // RPC is drawn only without DFU, since both together are refused. The draw gives kind 1 or 2;
    // 3 is out of range.
    record.BulkType = record.DfuType == 0 && pick(3) == 0 ? 1 + pick(2) : 0;
    record.DfuWillDetach = pick(2);
    record.DfuAltCount = 1 + pick(8);
    for (DfuAltRow& row : record.DfuAlt) {
        row.DfuTfrSize = 1036;
        row.DfuRtIfName = u"Firmware";
    }
    return record;
}

// The length-prefixed descriptor at the word offset: its length word must match its bLength
// (or wTotalLength) and type.
void ExpectDescriptorAt(const std::vector<uint16_t>& words, uint32_t offset, uint8_t type, const char* what) {
    ASSERT_LT(offset + 2u, words.size()) << what;
    const uint16_t length = words[offset];
    const uint8_t bLength = static_cast<uint8_t>(words[offset + 1]);
    EXPECT_EQ(words[offset + 1] >> 8, type) << what;
    // Rounds odd lengths up to whole words: 101 bytes take 51, so the last one is at offset + 51,
    // after the length word.
    ASSERT_LT(offset + (length + 1) / 2u, words.size()) << what;
    // The bLength of a configuration descriptor covers just its own header, so the whole length is
    // compared with wTotalLength, its bytes 2 and 3.
    if (type == UsbDescriptorConfiguration)
        EXPECT_EQ(length, words[offset + 2]) << what << ": wTotalLength";
    else
        EXPECT_EQ(length, bLength) << what << ": bLength";
}

TEST(UsbTable, RandomValidRecordsGiveTablesWhoseOffsetsAllHold) {
    std::mt19937 random(20261214);
    int valid = 0;
    // Refused records are skipped and not counted. The limit of 30000 attempts ends the loop if
    // validation refuses too many, and the final check for 300 then fails.
    for (int attempt = 0; attempt < 30000 && valid < 300; ++attempt) {
        const ConfigRecord record = RandomRecord(random);
        MessageList messages;
        if (!ValidateConfig(record, BandwidthStatusOf(record), messages))
            continue;
        ++valid;
        SCOPED_TRACE("record " + std::to_string(valid));
        ScriptedPrompt prompt;
        auto set = BuildDescriptorSet(record, prompt);
        ASSERT_NE(set, nullptr);
        const std::string text = TableText(*set);
        const ConvertedBlock block = ConvertDescriptorText(text);
        ASSERT_FALSE(block.Failed()) << block.errorText;
        const std::vector<uint16_t> words = block.Words();
        ASSERT_GE(words.size(), 9u);
        EXPECT_EQ(words[0], 0x0112);
        EXPECT_EQ(words[1], 8);
        EXPECT_NE(text.find("; Total Words used: " + std::to_string(words.size()) + "\r\n"), std::string::npos);

        const auto& strings = set->Strings().Entries();
        ASSERT_EQ(words[8], strings.size());
        for (size_t i = 0; i < strings.size(); ++i) {
            // Word 8 holds the number of strings and their offsets follow from word 9 on, so
            // string i has its offset at 9 + i.
            const uint16_t offset = words.at(9 + i);
            ASSERT_LT(offset + strings[i].text.size(), words.size());
            EXPECT_EQ(words[offset], (2 * strings[i].text.size() + 2) | 0x0300);
            EXPECT_EQ(std::u16string(words.begin() + offset + 1, words.begin() + offset + 1 + strings[i].text.size()),
                      strings[i].text);
        }

        EXPECT_EQ(words[3] != 0, set->IsHighSpeed());
        // Pairs each information offset with its device; the high-speed device is asked for only
        // in a high-speed set, and a null pointer skips that round.
        for (const auto& [info, device] :
             {std::pair{words[2], set->FullSpeedDevice()},
              std::pair{words[3], set->IsHighSpeed() ? set->HighSpeedDevice() : nullptr}}) {
            if (device == nullptr)
                continue;
            ASSERT_LT(info + 9u, words.size());
            ExpectDescriptorAt(words, words[info], UsbDescriptorDevice, "device");
            // Both information blocks of a high-speed set need a qualifier; a full-speed set has 0
            // there.
            if (set->IsHighSpeed()) {
                ExpectDescriptorAt(words, words[info + 1], UsbDescriptorDeviceQualifier, "qualifier");
            } else {
                EXPECT_EQ(words[info + 1], 0);
            }
            const DESCCONFIG& config = *device->Configuration();
            ExpectDescriptorAt(words, words[info + 2], UsbDescriptorConfiguration, "configuration");
            EXPECT_EQ(words[words[info + 2]], config.TotalLength());
            if (config.AudioFunction() != nullptr) {
                EXPECT_EQ(words.at(words[info + 3]), config.Entities().size() + 1) << "control table";
            } else {
                EXPECT_EQ(words[info + 3], 0);
            }
            // The count sits in the low byte; the high byte already holds the first type code.
            EXPECT_EQ(words.at(words[info + 9]) & 0xFF, config.InterfaceCount()) << "interface table";
        }
        // Sets without an MSO table have 0 here, and following it would read the header as if it
        // were that table.
        if (words[4] != 0) {
            EXPECT_EQ(words.at(words.at(words[4])), 0x0312) << "MSO string";
        }
    }
    EXPECT_EQ(valid, 300);
}

} // namespace
} // namespace qor::portscribe::test

// Flash-device descriptions: the number and size grammar, the file syntax, the three kinds of
// file with their messages, the catalogue with its duplicates and look-ups, and the reader under
// mutated and truncated input.
#include "common/Paths.h"
#include "programmer/DriverOption.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/TdfFile.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using Lines = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// The descriptions written into a scratch folder and scanned.
struct Scan {
    // Entry() and Catalog() hand out pointers and references into this set, so a Scan has to
    // outlive what a test takes from it.
    FlashDriverSet drivers;
    std::string messages;
    bool ok = false;

    // Writes the files first and scans once, so the order of the list says nothing about the order
    // of reading. The name is appended straight to the folder, which therefore has to end in a
    // separator.
    explicit Scan(const Files& files) {
        const std::string folder = test::ScratchFolder();
        for (const auto& [name, text] : files)
            test::WriteFileBytes(folder + name, text);
        ok = drivers.ScanTdfFolder(folder, messages);
    }
    const FlashDeviceCatalog& Catalog() const { return drivers.Catalog(); }
    // Compares the exact name, case included, together with the kind, and returns the first hit or
    // null. Tests that go on to read several fields assert the pointer first.
    const FlashDeviceEntry* Entry(const std::string& name, int kind) const {
        for (const FlashDeviceEntry& entry : Catalog().Entries()) {
            if (entry.name == name && entry.kind == kind)
                return &entry;
        }
        return nullptr;
    }
    // Names in catalogue order, which the tests expect to be sorted by name and not by file or
    // section. The ONFI entry that the scan adds itself is among them, so expected lists have to
    // include it.
    Lines Names() const {
        Lines names;
        for (const FlashDeviceEntry& entry : Catalog().Entries())
            names.push_back(entry.name);
        return names;
    }
};

TEST(TdfReader, NumberAndSizeGrammar) {
    // An empty optional means the text was refused. It has to stay distinct from 0, which is a
    // valid result for "0", "no", "false" and "polling".
    const std::optional<int64_t> none;
    // Words share one value range with numbers: truth words and status types give 0 or 1, while
    // the driver words give -1 to -8. Signed text has to be refused for that reason, since "-5"
    // read as a number would be the same value as CFI. Prefixes, the h suffix and the words ignore
    // case. The largest number is 32 bits wide: 0xFFFFFFFF passes, and 0x1FFFFFFFF with its 33
    // bits does not.
    const std::pair<const char*, std::optional<int64_t>> numbers[] = {
        {"0x10", 16},      {"10h", 16},     {"10H", 16},
        {"0X1f", 31},      {"0b101", 5},    {"0B11", 3},
        {"0o17", 15},      {"0O7", 7},      {"17", 17},
        {"0", 0},          {"FFh", 255},    {"0xFFFFFFFF", 0xFFFFFFFF},
        {"TRUE", 1},       {"no", 0},       {"Yes", 1},
        {"false", 0},      {"User", -1},    {"count", -2},
        {"countbut1", -3}, {"Block", -4},   {"CFI", -5},
        {"cfi_rev", -6},   {"CFI_TOP", -7}, {"cfi_bot", -8},
        {"polling", 0},    {"STATUS", 1},   {"", none},
        {"0x", none},      {"h", none},     {"12k", none},
        {"-5", none},      {"+5", none},    {"0x1FFFFFFFF", none},
        {"1 2", none},     {"0b102", none}, {"0o8", none},
        {"12g", none},     {"0xG", none},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ParseDriverOption(text), value) << text;

    // Unlike ParseDriverOption, the size parser has no valid zero, so "0" and "0K" are refused
    // like malformed text.
    const std::optional<uint64_t> invalid;
    // A decimal number, then an optional k, M or G in powers of 1024, then an optional "ib", in
    // any case. "4M" gives 4 * 1048576 = 4194304, and "256ib" is 256 because the unit letter may
    // be left out. "Mb" and "MB" are refused, so a description cannot state bits or bytes that
    // way. The result is a bare number; the readers of the devices decide that it counts bits.
    const std::pair<const char*, std::optional<uint64_t>> sizes[] = {
        {"4M", 4u << 20}, {"4Mib", 4u << 20}, {"4MIB", 4u << 20}, {"4mIb", 4u << 20}, {"64k", 65536}, {"1G", 1u << 30},
        {"256", 256},     {"256ib", 256},     {"4Mb", invalid},   {"4MB", invalid},   {"0", invalid}, {"0K", invalid},
        {"K", invalid},   {"-5", invalid},    {"4 M", invalid},   {"4Mibs", invalid}, {"", invalid},  {"0x10", invalid},
    };
    for (const auto& [text, value] : sizes)
        EXPECT_EQ(ParseDriverSize(text), value) << text;
}

TEST(TdfReader, FileSyntax) {
    TdfFile file;
    TdfSyntaxError error;
    // One text covers the tolerated forms: blanks before a comment, text after the closing
    // bracket, blanks around a key, a comment after a value, a tab before a key, CRLF line ends
    // and an empty value.
    ASSERT_TRUE(ParseTdfText("  ; comment\r\n[First] trailing\r\nKey  = value with blanks  ; note\r\n\tkey=second\r\n"
                             "Other=\r\n[second]\r\n",
                             file, error));
    // Asserted and not just expected, because the next line dereferences the result of Find().
    ASSERT_EQ(file.sections.size(), 2u);
    const TdfSection& first = *file.Find("FIRST");
    EXPECT_EQ(first.name, "First");
    EXPECT_EQ(first.Value("KEY"), "value with blanks") << "the first of two keys counts";
    // A key with nothing after the '=' yields an empty string, while an absent key yields nullopt.
    // Callers can thus tell "given but empty" from "not given".
    EXPECT_EQ(first.Value("other"), "");
    EXPECT_EQ(first.Value("missing"), std::nullopt);
    EXPECT_EQ(first.Find("Key")->line, 3u);

    // The number is the line to be reported. 0 stands for an error of the whole text, here one
    // without any section, which no single line can be blamed for.
    const std::pair<const char*, size_t> bad[] = {
        {"key=before\n[S]\n", 1}, {"[S]\n[T\n", 2}, {"[S]\nno equals here\n", 2}, {"; only a comment\n\n", 0}, {"", 0},
    };
    // The same file and error objects serve all rows, so a failed parse has to set the line
    // afresh: the comment-only text must report 0 straight after a row that reported 2.
    for (const auto& [text, line] : bad) {
        EXPECT_FALSE(ParseTdfText(text, file, error)) << text;
        EXPECT_EQ(error.line, line) << text;
        EXPECT_FALSE(error.reason.empty());
    }
    // The limit is 4095 characters a line, line end not counted. "k=" plus 4093 makes 4095 and
    // passes, even though the CR would bring it to 4096; one more character fails and is reported
    // on its own line.
    EXPECT_TRUE(ParseTdfText("[S]\nk=" + std::string(4093, 'x') + "\r\n", file, error));
    EXPECT_FALSE(ParseTdfText("[S]\nk=" + std::string(4094, 'x') + "\n", file, error));
    EXPECT_EQ(error.line, 2u);
}

TEST(TdfReader, SerialDevices) {
    // The three devices differ in what they leave out or write differently: A has a one-byte
    // DeviceID, B a two-byte one with a hexadecimal page size and the Slow flag, C no DeviceID at
    // all. The Type words are in mixed case on purpose.
    Scan scan(
        Files{{"df.TDF",
               "[DFDEVICES]\nManufacturer=Atmel\nId=0x1F\n"
               "[A]\nDeviceSize=4M\nAddressBytes=3\nPageSize=264\nDeviceID=0x26\nType=dataflash\n"
               "[B]\nDeviceSize=1Mib\nAddressBytes=2\nPageSize=0x100\nDeviceID=0x1234\nSlow=1\nType=Basic_DataFlash\n"
               "[C]\nDeviceSize=8k\nAddressBytes=2\nPageSize=32\nType=EEPROM\n"}});
    EXPECT_TRUE(scan.ok) << scan.messages;
    const FlashDeviceEntry* a = scan.Entry("A", FlashDeviceKind::Serial);
    ASSERT_TRUE(a);
    // A one-byte DeviceID is completed with the Id of the list as its high byte: 0x1F and 0x26
    // give 0x1F26. The two-byte 0x1234 of B already fills both bytes and is taken as it stands.
    EXPECT_EQ(a->serial.deviceId, 0x1F26u);
    // DeviceSize counts bits and the entry stores bytes: 4M is 4194304 bits, divided by 8 is
    // 524288 bytes.
    EXPECT_EQ(a->serial.deviceSize, 512u * 1024);
    EXPECT_EQ(a->serial.type, SerialDeviceType::DataFlash);
    EXPECT_EQ(a->manufacturer->Name(), "Atmel");
    EXPECT_TRUE(a->manufacturer->hasSerial);
    const FlashDeviceEntry* b = scan.Entry("B", FlashDeviceKind::Serial);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->serial.deviceId, 0x1234u);
    EXPECT_TRUE(b->serial.slow);
    EXPECT_EQ(b->serial.pageSize, 256u);
    // Without a DeviceID the stored id is plain 0; the Id of the list is not put in its high byte.
    EXPECT_EQ(scan.Entry("C", FlashDeviceKind::Serial)->serial.deviceId, 0u);
    EXPECT_EQ(scan.Names(), (Lines{"A", "B", "C", "ONFI"}));
    // The ONFI entry comes from no description. It carries the stand-alone file name GENERIC and a
    // manufacturer of its own, so code that shows an entry's file has a name to show here too.
    EXPECT_EQ(*scan.drivers.OnfiEntry()->file, "GENERIC");
    EXPECT_EQ(scan.drivers.OnfiEntry()->manufacturer->Name(), "GENERIC_NAND");
}

// One device per message; each is skipped, the file reports them all.
TEST(TdfReader, SerialMessages) {
    // The valid remainder of a device without its DeviceSize, so that a section using it can go
    // wrong only in the lines written before it. S9 adds a valid size and is the control: it has
    // to survive among the refused ones.
    const std::string good = "AddressBytes=3\nPageSize=256\nType=EEPROM\n";
    Scan scan(Files{{"bad.TDF", "[DFDEVICES]\n"
                                "[S1]\nAddressBytes=3\nPageSize=256\nType=EEPROM\n"
                                "[S2]\nDeviceSize=4Mb\n" +
                                    good + "[S3]\nDeviceSize=7\n" + good +
                                    "[S4]\nDeviceSize=4M\nAddressBytes=0\nPageSize=256\nType=EEPROM\n"
                                    "[S5]\nDeviceSize=4M\nAddressBytes=3\nPageSize=-256\nType=EEPROM\n"
                                    "[S6]\nDeviceSize=4M\nAddressBytes=3\nPageSize=256\n"
                                    "[S7]\nDeviceSize=4M\nAddressBytes=3\nPageSize=256\nType=NOR\n"
                                    "[S8]\nDeviceSize=4M\nDeviceID=-0x26\n" +
                                    good + "[S9]\nDeviceSize=4M\n" + good}});
    EXPECT_FALSE(scan.ok);
    // The whole text is compared, which fixes the order of the sections, one message for a device,
    // and the blank line that closes the block. S3 shows a second check behind the size grammar: 7
    // is a well-formed size, but as bits it does not fill one byte.
    EXPECT_EQ(scan.messages, "Error(s) in bad.TDF:\r\n"
                             "S1: Missing DeviceSize\r\n"
                             "S2: Invalid DeviceSize 4Mb\r\n"
                             "S3: Invalid DeviceSize 7\r\n"
                             "S4: Invalid AddressBytes 0\r\n"
                             "S5: Invalid PageSize -256\r\n"
                             "S6: Missing Type!\r\n"
                             "S7: Invalid Type NOR\r\n"
                             "S8: Invalid DeviceID -0x26\r\n"
                             "\r\n");
    // An error drops only its own device in a list of serial devices, although the scan as a whole
    // reports failure. A parallel description behaves differently and is dropped whole.
    EXPECT_EQ(scan.Names(), (Lines{"ONFI", "S9"}));
    // The list gives neither a manufacturer name nor an id, so the entry falls back to the name of
    // its kind.
    EXPECT_EQ(scan.Entry("S9", FlashDeviceKind::Serial)->manufacturer->Name(), "Serial");
}

// Head of a QSPI list. The names are aliases separated by '|': the first is the one messages
// print, and look-ups accept the others as well. Tests wrap it in std::string because two C
// strings cannot be joined with '+'.
const char* const QspiHead = "[QSPIDEVICES]\nManufacturerNames=Micron|MT|Numonyx\nID=0x20\n";

// The defaults split where three address bytes stop reaching. 128M bits are 16 MiB, exactly the
// 2^24 bytes that three bytes address, and 256M bits are 32 MiB and need a fourth byte. The two
// sections sit on either side of that border.
TEST(TdfReader, QspiDefaultsFollowTheSize) {
    Scan scan(Files{{"q.TDF", std::string(QspiHead) + "[BIG]\nType=NOR\nDeviceSize=256M\nID=0xBA19\n"
                                                      "[SMALL]\nType=NOR\nDeviceSize=128M\nID=0xBA18\nPageSize=512\n"
                                                      "QuadDummyRead=10\nSingleDummyRead=24\n"}});
    ASSERT_TRUE(scan.ok) << scan.messages;
    const QspiDeviceParams& big = scan.Entry("BIG", FlashDeviceKind::Qspi)->qspi;
    EXPECT_EQ(big.deviceSize, 32u << 20);
    EXPECT_EQ(big.addressBytes, 4u);
    // With four address bytes the default opcodes change too, to the commands that carry a 32-bit
    // address: 0xDC in place of 0xD8 for the sector erase, 0x13 for 0x03, 0xEC for 0xEB and 0x12
    // for 0x02. Width and opcodes have to change together, or the device would take address bytes
    // for data.
    EXPECT_EQ(big.eraseSector, 0xDCu);
    EXPECT_EQ(big.singleRead, 0x13u);
    EXPECT_EQ(big.quadIoRead, 0xECu);
    EXPECT_EQ(big.pageProgram, 0x12u);
    EXPECT_EQ(big.eraseUnit, 65536u);
    EXPECT_EQ(big.manufacturerId, 0x20);
    // The ID of the device stays apart from that of the list: 0x20 is held in manufacturerId and
    // is not merged into deviceId.
    EXPECT_EQ(big.deviceId, 0xBA19u);
    const QspiDeviceParams& small = scan.Entry("SMALL", FlashDeviceKind::Qspi)->qspi;
    EXPECT_EQ(small.addressBytes, 3u);
    EXPECT_EQ(small.eraseSector, 0xD8u);
    EXPECT_EQ(small.singleRead, 0x03u);
    EXPECT_EQ(small.quadIoRead, 0xEBu);
    EXPECT_EQ(small.pageProgram, 0x02u);
    EXPECT_EQ(small.pageSize, 512u);
    // What is stored is a code and not the cycle count: 10 cycles give 9 and 24 cycles give 14.
    // Counts without a code are refused, as QspiMessages shows with 9 and 32.
    EXPECT_EQ(small.quadDummyCode, 9u);
    EXPECT_EQ(small.singleDummyCode, 14u);
    // No CsHigh key is given, so this is the default value.
    EXPECT_EQ(small.csHigh, 40u);
}

TEST(TdfReader, QspiMessages) {
    // The valid rest of a device, placed after the faulty key so that the one fault decides the
    // message. Sections that test the type, the size or the ID spell their lines out instead.
    const std::string dev = "Type=NOR\nDeviceSize=64M\nID=0x4017\n";
    // E3 and E4 use well-formed sizes that do not divide evenly into erase units: 64M is no
    // multiple of 3M. E7 names byte 8 of an id whose last index is 7, and E8 asks a single bit to
    // equal 2. E10 refers to a configuration that is defined only further down and fails, while
    // OK1, standing after the definition, finds it.
    Scan scan(Files{{"q.TDF", std::string(QspiHead) + "[E1]\nEraseUnit=3Mb\n" + dev + "[E2]\nAddress=0,1,2\n" + dev +
                                  "[E3]\nType=NOR\nDeviceSize=1000\nID=1\n"
                                  "[E4]\nType=NOR\nDeviceSize=64M\nEraseUnit=3M\nID=1\n"
                                  "[E5]\nDeviceSize=64M\nID=1\n"
                                  "[E6]\nType=NOR\nDeviceSize=64M\n"
                                  "[E7]\nExtendedId=8:1\n" +
                                  dev + "[E8]\nExtendedId=1.2:2\n" + dev + "[E9]\nOptions=ExtendedSPI, Turbo\n" + dev +
                                  "[E10]\nConfig=Later\n" + dev + "[E11]\nQuadDummyRead=9\n" + dev +
                                  "[E12]\nQuadDummyRead=32\n" + dev + "[E13]\nCsHigh=-40\n" + dev +
                                  "[CONFIG.Later]\nConfigure=[1]:1\n"
                                  "[OK1]\nFastRead=0x0B\nConfig_Always=Later\nOption=dataflashstatus\n" +
                                  dev}});
    EXPECT_FALSE(scan.ok);
    // Errors and warnings of one file form two blocks, errors first, each closed by a blank line.
    // A deprecated key such as FastRead only warns, so OK1 stays in the catalogue.
    EXPECT_EQ(scan.messages, "Error(s) in q.TDF:\r\n"
                             "E1: Invalid Erase Unit!\r\n"
                             "E2: Address Table not supported (Uniform Addressing)!\r\n"
                             "E3: Device/Sector Size Mismatch!\r\n"
                             "E4: Device/Sector Size Mismatch!\r\n"
                             "E5: Missing Type!\r\n"
                             "E6: Missing ID!\r\n"
                             "E7: Invalid Options: 8:1\r\n"
                             "E8: Invalid Options: 1.2:2\r\n"
                             "E9: Invalid Options: ExtendedSPI, Turbo\r\n"
                             "E10: Configuration not found: Later\r\n"
                             "E11: Incompatible Dummy Cycle Count 9!\r\n"
                             "E12: Incompatible Dummy Cycle Count 32!\r\n"
                             "E13: Invalid CsHigh -40\r\n"
                             "\r\n"
                             "Warning(s) in q.TDF:\r\n"
                             "OK1: Deprecated parameter FastRead ignored!\r\n"
                             "\r\n");
    const FlashDeviceEntry* ok = scan.Entry("OK1", FlashDeviceKind::Qspi);
    ASSERT_TRUE(ok);
    // Config_Always does two things: it sets the ConfigAlways flag and links the named
    // configuration. The second flag comes from the Option key, whose words ignore case.
    EXPECT_EQ(ok->qspi.options, QspiOption::ConfigAlways | QspiOption::DataFlashStatus);
    ASSERT_TRUE(ok->qspi.alwaysConfig);
    // [1]:1 assigns bit 1 alone, so the mask is 1 << 1 = 2.
    EXPECT_EQ(ok->qspi.alwaysConfig->mask, 2u);
}

TEST(TdfReader, ConfigurationsBelongToTheirFileAndComeFirst) {
    // a.TDF defines QE and is read first, yet b.TDF must not see it: the names of configurations
    // end with their file. Within a.TDF the look-up ignores case, since "qe" finds CONFIG.QE.
    Scan scan(Files{{"a.TDF", std::string(QspiHead) + "[CONFIG.QE]\nConfigure=[9]:1, [7:4]:0xA, [31:24]:0x5A\n"
                                                      "CfgRead=Read(0x35,%1),Read(0x05,%0)\n"
                                                      "CfgWrite=Cmd(6), Write(1,%0,%1), WaitIdle(), Delay(10, 20)\n"
                                                      "[A]\nType=NOR\nDeviceSize=64M\nID=1\nConfig=qe\n"},
                    {"b.TDF", std::string(QspiHead) + "[B]\nType=NOR\nDeviceSize=64M\nID=2\nConfig=QE\n"}});
    EXPECT_EQ(scan.messages, "Error(s) in b.TDF:\r\nB: Configuration not found: QE\r\n\r\n");
    const FlashDeviceEntry* a = scan.Entry("A", FlashDeviceKind::Qspi);
    ASSERT_TRUE(a && a->qspi.config);
    const QspiConfiguration& config = *a->qspi.config;
    // The mask collects the assigned bits: bit 9 is 0x200, bits 7 to 4 are 0xF0 and bits 31 to 24
    // are 0xFF000000, together 0xFF0002F0. The value puts 1, 0xA and 0x5A in those places: 0x200 +
    // 0xA0 + 0x5A000000 = 0x5A0002A0.
    EXPECT_EQ(config.mask, 0xFF0002F0u);
    EXPECT_EQ(config.value, 0x5A0002A0u);
    ASSERT_EQ(config.read.size(), 2u);
    // A placeholder shares the int list with literal parameters. Placeholders count downwards from
    // ConfigByte0, so %1 is ConfigByte0 - 1, and 0x35 is stored as it is.
    EXPECT_EQ(config.read[0].parameters, (std::vector<int>{0x35, QspiScriptCommand::ConfigByte0 - 1}));
    // Commas inside parentheses separate parameters and do not end a command: the line holds four
    // commands, and the last keeps both of its numbers.
    ASSERT_EQ(config.write.size(), 4u);
    EXPECT_EQ(config.write[3].kind, QspiScriptCommand::Kind::Delay);
    EXPECT_EQ(config.write[3].parameters, (std::vector<int>{10, 20}));
}

TEST(TdfReader, ConfigurationMessages) {
    // Messages about an assignment or a command name quote from the failing item to the end of the
    // list, so the good items before it are left out. In the second row [3:0] covers bit 1, which
    // is already assigned. [3:0]:16 fails because four bits hold at most 15, and [0:3] because the
    // high bit comes first. A bad parameter does not stop the parsing, so %4 and 256 are both
    // reported.
    const std::pair<std::string, std::string> cases[] = {
        {"Configure=[3:0]:16", "Invalid Bit Assignment [3:0]:16\r\n"},
        {"Configure=[1]:1, [3:0]:1, [5]:1", "Invalid Bit Assignment [3:0]:1, [5]:1\r\n"},
        {"Configure=[0:3]:1", "Invalid Bit Assignment [0:3]:1\r\n"},
        {"Configure=[32]:1", "Invalid Bit Assignment [32]:1\r\n"},
        {"Configure=[2]", "Invalid Bit Assignment [2]\r\n"},
        {"CfgRead=Read(0x35, %1), Cmd 6, Cmd(7)", "Missing Parenthesis:Cmd 6, Cmd(7)\r\n"},
        {"CfgRead=Reed(0x35, %1), Cmd(6)", "Invalid Command:Reed(0x35, %1), Cmd(6)\r\n"},
        {"CfgRead=Delay(1,2,3,4,5,6,7,8,9)", "Too many Parameters in Delay(1,2,3,4,5,6,7,8,9)\r\n"},
        {"CfgRead=Read(0x35, %4), Cmd(256)", "Invalid Parameter Token %4\r\nInvalid Parameter Token 256\r\n"},
        {"CfgWrite=WaitIdle(1)", "Unexpected Parameters WaitIdle(1)\r\n"},
        {"CfgWrite=Cmd()", "Missing Command Code Cmd()\r\n"},
        {"CfgWrite=Read(5)", "Empty Read Command Read(5)\r\n"},
        {"CfgWrite=write(5)", "Empty Write Command write(5)\r\n"},
    };
    for (const auto& [key, message] : cases) {
        Scan scan(Files{{"c.TDF", std::string(QspiHead) + "[CONFIG.X]\n" + key + "\n"}});
        // The section name is printed once, even in the row with two messages.
        EXPECT_EQ(scan.messages, "Error(s) in c.TDF:\r\nCONFIG.X: " + message + "\r\n") << key;
    }
}

TEST(TdfReader, DuplicatesAreReportedOnceAndKeptWithoutFailingTheScan) {
    const std::string device = "[W25Q64]\nType=NOR\nDeviceSize=64M\nID=0x4017\n";
    // The files are listed out of order and in mixed case. The scan has to sort their names
    // without regard to case, which makes A-first the first one read.
    Scan scan(Files{{"b-second.TDF", std::string(QspiHead) + device},
                    {"A-first.TDF", std::string(QspiHead) + device},
                    {"c-third.tdf", std::string(QspiHead) + device}});
    // Duplicates are a warning, so the scan still succeeds.
    EXPECT_TRUE(scan.ok);
    // The warning comes with the second definition and names the file of the first. The third file
    // repeats the device as well but adds no further message.
    EXPECT_EQ(
        scan.messages,
        "Warning(s) in b-second.TDF:\r\nQSPI: Multiple driver definition for Micron:W25Q64 (A-first.TDF)\r\n\r\n");
    int duplicates = 0;
    // Adds the flags up as 0 or 1. All three entries carry the flag, including the one read first,
    // so the earlier entry has to be marked afterwards.
    for (const FlashDeviceEntry& entry : scan.Catalog().Entries())
        duplicates += entry.duplicate;
    EXPECT_EQ(duplicates, 3);
    // Files are listed in the order of reading, with GENERIC for the ONFI entry at the end.
    EXPECT_EQ(scan.Catalog().Files(),
              (std::list<std::string>{"A-first.TDF", "b-second.TDF", "c-third.tdf", "GENERIC"}));
    // The first file read wins the look-up.
    EXPECT_EQ(*scan.Catalog().FindQspiDevice("numonyx:w25q64")->file, "A-first.TDF");
}

TEST(TdfReader, QspiLookups) {
    Scan scan(
        Files{{"w.TDF", "[QSPIDEVICES]\nManufacturerNames=Winbond|WINB\nID=0xEF\n"
                        "[W25Q256]\nNames=W25Q256FV\nType=NOR\nDeviceSize=256M\nID=0x4019\nExtendedId=3:0x19,4.1:1\n"
                        "[W25Q64]\nType=NOR\nDeviceSize=64M\nID=0x4017\n"},
              {"x.TDF", "[QSPIDEVICES]\nManufacturer=GENERIC\n[GENERIC]\nType=NOR\nDeviceSize=64M\nID=1\n"}});
    ASSERT_TRUE(scan.ok) << scan.messages;
    const FlashDeviceCatalog& catalog = scan.Catalog();
    // An extra name under Names gets an entry of its own next to the section name, so this look-up
    // returns the alias as the entry's name, while the look-up by id below returns W25Q256.
    EXPECT_EQ(catalog.FindQspiDevice("WINB:w25q256fv")->name, "W25Q256FV");
    EXPECT_EQ(catalog.FindQspiDevice("Winbond:W25Q64")->name, "W25Q64");
    // The name has to match in full; a mere beginning finds nothing.
    EXPECT_EQ(catalog.FindQspiDevice("Winbond:W25Q6"), nullptr);
    EXPECT_EQ(catalog.FindQspiDevice("W25Q64"), nullptr) << "without ':' the text is both alias and name";
    // Without a ':' the text has to fit the manufacturer and the device alike. That works here
    // because both are called GENERIC, and fails for W25Q64 above, which names no manufacturer.
    EXPECT_EQ(catalog.FindQspiDevice("generic")->name, "GENERIC");
    // ExtendedId=3:0x19,4.1:1 asks for 0x19 in byte 3 and a 1 in bit 1 of byte 4. The value 0x02
    // in byte 4 has that bit set, so both conditions hold.
    std::array<uint8_t, 8> id = {0xEF, 0x40, 0x19, 0x19, 0x02, 0, 0, 0};
    EXPECT_EQ(catalog.FindQspiDeviceById(0xEF4019, id)->name, "W25Q256");
    // 0x01 clears bit 1 of byte 4, and the device no longer matches although its 24-bit id is the
    // same.
    id[4] = 0x01;
    EXPECT_EQ(catalog.FindQspiDeviceById(0xEF4019, id), nullptr);
    // W25Q64 has no ExtendedId, so the changed byte does not matter to it. The first argument
    // decides here: the array still begins with the id of the other device.
    EXPECT_EQ(catalog.FindQspiDeviceById(0xEF4017, id)->name, "W25Q64");
    EXPECT_EQ(catalog.FindQspiDeviceById(0x000001, id), nullptr) << "a list without ID matches no id";
}

// The sections that complete a parallel description: erase, write and status. It starts with a
// section header, so it can follow any unfinished [Device] or [PARTS] section. Error is given so
// that no assumed error mask adds a warning.
const char* const ParallelBody = "[SectorErase]\nAddress=0x555,USER\nData=0xAA,0x30\n"
                                 "[WordWrite]\nAddress=0x555,USER\nData=0xA0,USER\n"
                                 "[Status]\nType=STATUS\nError=0x30\n";

TEST(TdfReader, ParallelDescription) {
    // The two files use the two forms of Address: a list of count x size in KiB, and a list of
    // boundaries, which also needs Size.
    Scan scan(Files{
        {"Spansion.TDF", "[Manufacturer]\nId=1\nNames=AMD|Spansion\n"
                         "[Device]\nName=S29AL016B\nId=0x2249, 0x0E:0x2210, 0x2200\nMaskCmd=0xFFF\nTimeSector=5000\n"
                         "SectorNumber=35\nAddress=1x8,2x4,1x16,31x32\n"
                         "[PARTS]\nS29AL008B[0x225B]=1x8,2x4,1x16,15x32\nS29GL064[CFI_BOT]=CFI_BOT\n" +
                             std::string(ParallelBody)},
        {"list.TDF", "[Manufacturer]\nName=Intel\n[Device]\nName=E28F\nId=0x88C1\nMaskCmd=0\nSize=1\n"
                     "SectorNb=3\nAddress=0,0x20,0x40,0x80\n" +
                         std::string(ParallelBody)}});
    ASSERT_TRUE(scan.ok) << scan.messages;
    // The device and its parts get an entry each, though they come from one description.
    EXPECT_EQ(scan.Names(), (Lines{"E28F", "ONFI", "S29AL008B", "S29AL016B", "S29GL064"}));
    const TdfDrv& drv = *scan.Entry("S29AL016B", FlashDeviceKind::Parallel)->parallel;
    EXPECT_EQ(drv.manufacturerId, 1u);
    EXPECT_EQ(drv.maskCmd, 0xFFFu);
    EXPECT_EQ(drv.timeSector, 5000u);
    ASSERT_EQ(drv.devices.size(), 3u);
    // The first number of Id is the device id, the rest are further checks. A check without its
    // own address takes the one after its predecessor: 0x2210 is at 0x0E, so 0x2200 is expected at
    // 0x0F.
    EXPECT_EQ(drv.devices[0].id.checks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x0E, 0x2210}, {0x0F, 0x2200}}));
    // Boundaries include both the start and the end, one more than the sectors: 1 + 2 + 1 + 31 =
    // 35 sectors give 36. The last one is the size: 8 + 8 + 16 + 31 * 32 = 1024 KiB. The first
    // part has 15 large sectors and ends at 32 + 480 = 512 KiB.
    EXPECT_EQ(drv.devices[0].boundaries.size(), 36u);
    EXPECT_EQ(drv.devices[0].boundaries.back(), 1024u * 1024);
    EXPECT_EQ(drv.devices[1].boundaries.back(), 512u * 1024);
    // A part may name a CFI layout in place of sectors; the word is then kept as a code.
    EXPECT_EQ(drv.devices[2].layout, DriverWord::CfiBot);
    EXPECT_EQ(drv.statusType, 1u);
    EXPECT_EQ(drv.errorMask, 0x30u);
    EXPECT_TRUE(drv.hasWordWrite);
    // USER is stored as its code in the address list, so code that runs the sequence has to test
    // for it before using the number as an address.
    EXPECT_EQ(drv.sectorErase[1].address, DriverWord::User);
    const TdfDrv& list = *scan.Entry("E28F", FlashDeviceKind::Parallel)->parallel;
    // With Size=1 the listed values are scaled by 256: 0x20 becomes 0x2000. SectorNb=3 fits
    // because three sectors have four boundaries.
    EXPECT_EQ(list.devices[0].boundaries, (std::vector<uint64_t>{0, 0x2000, 0x4000, 0x8000}));
    EXPECT_EQ(list.manufacturerNames, (Lines{"Intel"}));
}

TEST(TdfReader, ParallelMessages) {
    const std::string manufacturer = "[Manufacturer]\nId=1\n";
    const std::string device = "[Device]\nName=D\nId=1\nMaskCmd=0xFFF\nAddress=4x16\n";
    // Only the first error of a description is reported. Several rows also lack later sections,
    // such as the ones that end within [SectorErase], and still expect a single message. In the
    // Size row SectorNumber=1 agrees with the two boundaries, so that check passes and the next
    // one is reached. The id of a hundred digits tests overflow, and P2 shows that a part cannot
    // use the boundary form.
    const std::pair<std::string, std::string> cases[] = {
        {"[Device]\nMaskCmd=0\n" + std::string(ParallelBody), "Section [Manufacturer] not found!\r\n"},
        {manufacturer + ParallelBody, "Section [Device] key not found!\r\n"},
        {manufacturer + "[Device]\nName=D\n" + ParallelBody, "Error [Device] MaskCmd not found\r\n"},
        {manufacturer + "[Device]\nMaskCmd=0\nSectorNumber=3\nAddress=4x16\n" + ParallelBody,
         "Error [Device] SectorNumber and Address don't match\r\n"},
        {manufacturer + "[Device]\nMaskCmd=0\nSectorNumber=1\nAddress=0,0x40\n" + ParallelBody,
         "Error [Device] Size not found\r\n"},
        {manufacturer + "[Device]\nMaskCmd=0x1G\n" + ParallelBody, "Parse Error in 0x1G\r\n"},
        {manufacturer + "[Device]\nMaskCmd=0\nId=-1\n" + ParallelBody, "Parse Error in -1\r\n"},
        {manufacturer + "[Device]\nMaskCmd=0\nId=" + std::string(100, '1') + "\n" + ParallelBody,
         "Parse Error in " + std::string(100, '1') + "\r\n"},
        {manufacturer + "[Device]\nMaskCmd=0\nId=CFI\nCFI_MATCH=0x27:0x16, 0x2C\n" + ParallelBody,
         "Error parsing: 0x2C\r\n"},
        {manufacturer + device + "[PARTS]\nP1=4x16\n" + ParallelBody, "Malformatted Part P1\r\n"},
        {manufacturer + device + "[PARTS]\nP2[2]=0,1\n" + ParallelBody, "Malformatted Part P2[2]\r\n"},
        {manufacturer + device + "[WordWrite]\nAddress=0\nData=0\n[Status]\nType=STATUS\n",
         "Section [SectorErase] not found!\r\n"},
        {manufacturer + device + "[SectorErase]\nData=1\n", "Section [SectorErase] key Address not found\r\n"},
        {manufacturer + device + "[SectorErase]\nAddress=1\n", "Section [SectorErase] key Data not found\r\n"},
        {manufacturer + device + "[SectorErase]\nAddress=1,2\nData=1\n",
         "Section [SectorErase] Address and Data lengths do not match\r\n"},
        {manufacturer + device + "[SectorErase]\nAddress=1\nData=1\n[Status]\nType=STATUS\n",
         "[WordWrite] or [PageWrite] required!\r\n"},
        {manufacturer + device + "[SectorErase]\nAddress=1\nData=1\n[WordWrite]\nAddress=0\nData=0\n",
         "Error [Status] type undefined\r\n"},
        {manufacturer + device + "[SectorErase]\nAddress=1\nData=1\n[WordWrite]\nAddress=0\nData=0\n[Status]\nType=3\n",
         "Error [Status] type undefined\r\n"},
    };
    for (const auto& [text, message] : cases) {
        Scan scan(Files{{"p.TDF", text}});
        EXPECT_FALSE(scan.ok) << text;
        EXPECT_EQ(scan.messages, "Error(s) in p.TDF:\r\n" + message + "\r\n") << text;
        EXPECT_EQ(scan.Names(), (Lines{"ONFI"})) << "a description with an error is dropped whole";
    }
    // [PageWrite] alone satisfies the need for a write sequence. POLLING without an Error key is
    // accepted with an assumed mask of 0x28, which the warning tells the user.
    Scan polling(Files{{"p.TDF", manufacturer + device +
                                     "[SectorErase]\nAddress=1\nData=1\n[PageWrite]\nAddress=BLOCK\n"
                                     "Data=BLOCK\n[Status]\nType=POLLING\n"}});
    EXPECT_TRUE(polling.ok);
    EXPECT_EQ(polling.messages,
              "Warning(s) in p.TDF:\r\nWarning [Status] type = POLLING, ErrorBit undefined, assuming 0x28\r\n\r\n");
    EXPECT_EQ(polling.Entry("D", FlashDeviceKind::Parallel)->parallel->errorMask, 0x28u);
    EXPECT_EQ(polling.Entry("D", FlashDeviceKind::Parallel)->manufacturer->Name(), "Parallel");
}

TEST(TdfReader, ParallelLookupsWithWildcards) {
    // S29AL016B exists under both manufacturers, so a look-up has to use the prefix or the order
    // of reading to choose. S29AL0 is a beginning of the other names, to tell a wildcard from an
    // exact match.
    Scan scan(Files{{"a.TDF", "[Manufacturer]\nNames=AMD|Spansion\n[Device]\nName=S29AL016B\nMaskCmd=0\nAddress=4x16\n"
                              "[PARTS]\nS29AL016T[1]=4x16\nS29AL0[2]=4x16\n" +
                                  std::string(ParallelBody)},
                    {"b.TDF", "[Manufacturer]\nName=Intel\n[Device]\nName=S29AL016B\nMaskCmd=0\nAddress=4x16\n" +
                                  std::string(ParallelBody)}});
    ASSERT_TRUE(scan.ok) << scan.messages;
    const FlashDeviceCatalog& catalog = scan.Catalog();
    // A match is a description plus an index into its devices, because parts share one
    // description. The index means something only when the description is not null, which is
    // checked first.
    auto found = [&](const char* text) {
        const ParallelDeviceMatch match = catalog.FindParallelDevice(text);
        return match.description
                   ? match.description->manufacturerNames.front() + ":" + match.description->devices[match.device].name
                   : std::string("none");
    };
    EXPECT_EQ(found("AMD:S29AL016T"), "AMD:S29AL016T");
    // Both S29AL016B and S29AL016T fit; the first in the order of the description is returned.
    EXPECT_EQ(found("amd:s29al016*"), "AMD:S29AL016B");
    EXPECT_EQ(found("AMD:S29AL0*"), "AMD:S29AL016B") << "a final '*' needs at least one more character";
    EXPECT_EQ(found("AMD:S29AL0"), "AMD:S29AL0");
    // A '*' may stand inside the name: here it covers the "6" and the final T still has to match.
    EXPECT_EQ(found("AMD:S29AL01*T"), "AMD:S29AL016T");
    // '?' is an ordinary character here and no wildcard.
    EXPECT_EQ(found("AMD:S29AL016?"), "none");
    EXPECT_EQ(found("Spansion:S29AL016B"), "none") << "only the first name of the manufacturer counts";
    EXPECT_EQ(found("Intel:S29AL016B"), "Intel:S29AL016B");
    // Without a manufacturer the description read first wins.
    EXPECT_EQ(found("S29AL016B"), "AMD:S29AL016B");
    EXPECT_TRUE(DeviceNameMatches("AB*", "ABC"));
    EXPECT_FALSE(DeviceNameMatches("AB*", "AB"));
    EXPECT_TRUE(DeviceNameMatches("A*C", "abc"));
    // A '*' in the middle needs at least one character too, just like a final one.
    EXPECT_FALSE(DeviceNameMatches("A*C", "AC"));
}

TEST(TdfReader, FolderScanMessages) {
    FlashDriverSet empty;
    std::string messages;
    const std::string folder = test::ScratchFolder();
    EXPECT_FALSE(empty.ScanTdfFolder(folder, messages));
    EXPECT_EQ(messages, "No TDF Files in " + folder + "\r\n");
    // The ONFI entry is added only when the folder holds descriptions, so callers have to expect
    // null after a scan of an empty folder.
    EXPECT_EQ(empty.OnfiEntry(), nullptr);

    FlashDriverSet drivers;
    // The text is compared as a whole below, so nothing of the first scan may remain in it.
    messages.clear();
    EXPECT_FALSE(drivers.ScanTdfFolder(test::FixturePath("tdf/bad"), messages));
    const std::string path = test::FixturePath("tdf/bad");
    // A file that breaks the syntax does not hide the messages of the others. It is reported with
    // its full path, the line and the reason from the parser, whereas errors in a readable file
    // are listed under the bare file name.
    EXPECT_EQ(messages, "Error(s) in bad.TDF:\r\n"
                        "NOSIZE: Missing DeviceSize\r\n"
                        "BADTYPE: Invalid Type FLASH\r\n"
                        "SIGNED: Invalid AddressBytes -3\r\n"
                        "\r\n"
                        "Unable to read " +
                            PathJoin(path, "unreadable.tdf") +
                            "\r\n"
                            "  line 1: neither a [section] nor a key = value line\r\n");
}

// Outside input: mutated and cut-off descriptions give messages, never a crash.
TEST(TdfReader, MutatedAndTruncatedDescriptions) {
    // All inputs go to the same file name, so the folder holds one description at a time and a
    // scan sees the current input alone.
    const std::string folder = test::ScratchFolder();
    const std::vector<std::string> seeds = {
        test::ReadFileBytes(test::FixturePath("tdf/good/Atmel.TDF")),
        test::ReadFileBytes(test::FixturePath("tdf/good/winbond.tdf")),
        test::ReadFileBytes(test::FixturePath("tdf/good/Spansion.TDF")),
    };
    for (const std::string& seed : seeds) {
        // Cuts start at length 0, the empty file. A step of 7 keeps the number of scans down while
        // the cuts still fall at varying places within the lines. The results are not checked: the
        // test passes if the scans return.
        for (size_t length = 0; length < seed.size(); length += 7) {
            test::WriteFileBytes(folder + "cut.TDF", seed.substr(0, length));
            // A new set for each scan, so that entries of earlier inputs cannot pile up as
            // duplicates.
            FlashDriverSet drivers;
            std::string messages;
            drivers.ScanTdfFolder(folder, messages);
        }
    }
    test::MutationFuzzOptions options;
    options.iterations = 1000;
    options.maxLength = 2048;
    // Pieces of the grammar that random bytes would seldom form. The section headers matter most:
    // one of them can turn a description into another kind and lead its lines through a different
    // reader.
    options.dictionary = {"[",
                          "]",
                          "=",
                          ",",
                          ":",
                          "%0",
                          "(",
                          ")",
                          "0x",
                          "*",
                          "x",
                          "CONFIG.",
                          "CFI_TOP",
                          "\n",
                          "[PARTS]\n",
                          "[QSPIDEVICES]\n",
                          "[DFDEVICES]\n",
                          "Address=",
                          "DeviceSize=",
                          "USER",
                          "BLOCK"};
    // Each text goes through the parser straight from memory and then through the whole scan,
    // which adds the reading of the file, the device readers and the catalogue.
    test::RunMutationFuzz(seeds, options, [&](std::string_view text) {
        TdfFile file;
        TdfSyntaxError error;
        ParseTdfText(text, file, error);
        test::WriteFileBytes(folder + "cut.TDF", std::string(text));
        FlashDriverSet drivers;
        std::string messages;
        drivers.ScanTdfFolder(folder, messages);
    });
}

} // namespace
} // namespace qor

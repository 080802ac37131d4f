// The board-definition writer's text: the golden files of a Cxxx board with a QSPI NOR flash and
// a 23LC QSPI SRAM and of a board with only a multi-purpose QSPI flash, the RAM size and SDRAM
// geometry lists, RAM parameters from a compatible project, and the titles that are refused.
#include "programmer/BdlComposer.h"
#include "common/TargetProfile.h"
#include "programmer/BoardList.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

using test::Profile;

// The entry stores the manufacturer's address, not a copy, so the maker passed in has to outlive
// the entry.
FlashDeviceEntry Entry(const FlashManufacturer& maker, int kind, const char* name) {
    FlashDeviceEntry entry;
    entry.manufacturer = &maker;
    entry.kind = kind;
    entry.name = name;
    return entry;
}

// The entries point at the two makers in the same object, so a copy of Devices would still refer
// to the makers of the original. The tests declare it before the composer, which receives pointers
// to these entries, so it is destroyed after the composer.
struct Devices {
    FlashManufacturer winbond{{"Winbond"}};
    FlashManufacturer atmel{{"Atmel"}};
    FlashDeviceEntry w25q64 = Entry(winbond, FlashDeviceKind::Qspi, "W25Q64");
    FlashDeviceEntry w25q80 = Entry(winbond, FlashDeviceKind::Qspi, "W25Q80");
    FlashDeviceEntry dataFlash = Entry(atmel, FlashDeviceKind::Serial, "AT45DB321");
};

// Order is kept, so comparing the result with a list checks the positions of the choices too,
// which the selected index depends on.
std::vector<std::string> Texts(const std::vector<BdlChoice>& choices) {
    std::vector<std::string> texts;
    for (const BdlChoice& choice : choices)
        texts.push_back(choice.text);
    return texts;
}

TEST(BdlComposer, QspiNorAnd23LcBoard) {
    Devices d;
    TargetProfile detected = Profile("QORC231 INTRAM+EXTQSRAM(1M)+1:EXTQNOR(8M)");
    // The controller number is set on the parsed profile directly. It shows up as MC1 in the
    // remark after the title and leaves the Config text unchanged.
    detected.memoryController = 1;
    BoardDefinition board;
    // Written in lower case on purpose: the file gets the spelling 23LC, and the family is still
    // found at index 1 of the second list.
    board.spiSramFamily = "23lc";
    board.spiSramMhz = 40;
    board.spiSramQuad = BoardYesNo::No;
    board.spiSramCsHigh = 20;
    // The two profiles disagree on the RAM size, 1M detected against 256k in the project, so the
    // result shows which one wins. The project names no flash, so the 8M QSPI NOR can only come
    // from the detected profile.
    BdlComposer composer(detected, Profile("QORC231 INTRAM+EXTQSRAM(256k)"), &board);
    composer.SetTitle("EVB231Q");
    // After the address and the device come the dual flag, the single-bit flag and the enable
    // pins. With both flags false, neither a DualQSPI nor a QspiSingleBit line is written.
    composer.AddDevice({0x40000000, &d.w25q64, false, false, ""});
    std::string text;
    ASSERT_TRUE(composer.ComposeBdlText(text));
    // Keys of device kinds that were not added are written with a leading semicolon, which the
    // reader takes as the start of a comment. They show what can be filled in without setting
    // anything.
    EXPECT_EQ(text, "[EVB231Q]; Detected: A:QSPI-SRAM B:QSPI-NOR MC1\r\n"
                    "Config=" +
                        FormatTargetProfile(composer.Profile()) +
                        "\r\n"
                        "SpiSramFamily=23LC\r\n"
                        "SpiSramQuad=No\r\n"
                        "SpiSramMhz=40\r\n"
                        "SpiSramCsHigh=20\r\n"
                        "QspiDevice=Winbond:W25Q64\r\n"
                        ";MpQspiDevice=\r\n"
                        ";MpQspiSingleBit=\r\n"
                        ";DfDevice=\r\n"
                        ";DfEnable=\r\n"
                        ";DfDisable=\r\n");
    // The expected Config line above is built from the composer's own profile, so a wrong profile
    // would pass there. This literal text pins it down.
    EXPECT_EQ(FormatTargetProfile(composer.Profile()), "QORC231 INTRAM(32k)+EXTQSRAM(256k)+1:EXTQNOR(8M,8/8WS)");
    EXPECT_EQ(composer.RamSource(), "RAM Parameters taken from compatible project configuration");
    EXPECT_EQ(Texts(composer.SecondChoices()), (std::vector<std::string>{"none", "23LC", "APS"}));
    EXPECT_EQ(composer.SelectedSecond(), 1);
    // QSPI SRAM sizes from 16kx16 to 8Mx16; the project's 256k is chosen.
    ASSERT_EQ(composer.SizeChoices().size(), 10u);
    EXPECT_EQ(composer.SizeChoices().front().text, "16kx16");
    EXPECT_EQ(composer.SizeChoices().back().text, "8Mx16");
    // The sizes double from 2^14 to 2^23 words, which gives the ten entries; 256k is 2^18 and so
    // sits at index 4.
    EXPECT_EQ(composer.SizeChoices()[static_cast<size_t>(composer.SelectedSize())].text, "256kx16");
}

TEST(BdlComposer, MultiPurposeQspiOnlyHasNoSerialPlaceholders) {
    Devices d;
    BdlComposer composer(Profile("QORC220"), Profile("QORC220"), nullptr);
    composer.SetTitle("MP QSPI only");
    // A DataFlash reached through the multi-purpose port is replaced by the QSPI device there.
    composer.AddDevice({BdlMultiPurposeQspi, &d.dataFlash, false, false, "P7.15"});
    // Both calls use the same address, so this device takes the place of the DataFlash. Neither a
    // DfDevice line nor the pin P7.15 may survive in the text.
    composer.AddDevice({BdlMultiPurposeQspi, &d.w25q80, false, true, ""});
    std::string text;
    ASSERT_TRUE(composer.ComposeBdlText(text));
    // The whole text is compared, so a placeholder such as ;QspiDevice= or ;DfDevice= for this
    // chip would fail the test.
    EXPECT_EQ(text, "[MP QSPI only]; Detected: A:<none> B:<none>\r\n"
                    "Config=QORC220 INTRAM(16k)\r\n"
                    "MpQspiDevice=Winbond:W25Q80\r\n"
                    "MpQspiSingleBit=Yes\r\n");
    EXPECT_FALSE(composer.HasRamEntry());
    EXPECT_EQ(composer.RamSource(), "");
}

TEST(BdlComposer, DevicesDualPairAndUserDefines) {
    Devices d;
    BdlComposer composer(Profile("QORC231 INTRAM+1:EXTQNOR(8M)"), Profile("QORB740"), nullptr);
    composer.SetTitle("Pair");
    composer.SetUserDefines("A, B");
    composer.AddDevice({0x40000000, &d.w25q64, true, true, ""});
    // The device's kind decides the key: this serial part becomes DfDevice, while a QSPI part at
    // the same address becomes MpQspiDevice in the read-back test below.
    composer.AddDevice({0xC0000000, &d.dataFlash, false, false, "P7.15"});
    std::string text;
    ASSERT_TRUE(composer.ComposeBdlText(text));
    // The comparison runs from the defines to the end of the text, so it also shows that no
    // ;DfDisable= placeholder follows once a DataFlash is set.
    EXPECT_EQ(text.substr(text.find("UserDefines")), "UserDefines=A, B\r\n"
                                                     "QspiDevice=Winbond:W25Q64\r\n"
                                                     "DualQSPI=Yes\r\n"
                                                     "QspiSingleBit=Yes\r\n"
                                                     ";MpQspiDevice=\r\n"
                                                     ";MpQspiSingleBit=\r\n"
                                                     "DfDevice=Atmel:AT45DB321\r\n"
                                                     "DfEnable=P7.15\r\n");
}

TEST(BdlComposer, SdramSizesAndGeometries) {
    // SDRAM code 24 on a chip without DDR: four organisations, by rows.
    const TargetProfile c231 = Profile("QORC231");
    // In each organisation rows and columns add up to two less than the size code: 11+11, 12+10,
    // 13+9 and 14+8 are all 22 for code 24.
    EXPECT_EQ(Texts(SdramGeometries(24, c231.Cpu())),
              (std::vector<std::string>{"SDR cl2 r11 c11", "SDR cl2 r12 c10", "SDR cl2 r13 c9", "SDR cl2 r14 c8"}));
    const std::vector<BdlChoice> geometries = SdramGeometries(24, c231.Cpu());
    // The value is 2 | (1 << 2) = 6 for r12 c10: 2 matches the columns counted from 8, and 1 above
    // it matches the rows counted from 11.
    EXPECT_EQ(geometries[1].value, 2u | 1u << 2);
    // The QORC242 adds DDR with both CAS latencies after every SDR entry.
    const TargetProfile c242 = Profile("QORC242");
    const std::vector<std::string> ddr = Texts(SdramGeometries(21, c242.Cpu()));
    EXPECT_EQ(ddr, (std::vector<std::string>{"SDR cl2 r11 c8", "DDR cl2 r11 c8", "DDR cl3 r11 c8"}));

    // An SDRAM project of another size: its parameters are taken, the list follows the size.
    BdlComposer composer(Profile("QORC231 INTRAM+EXTSDR(8M)"), Profile("QORC231 INTRAM+EXTSDR(16M,CL2/Row12/Col10)"),
                         nullptr);
    EXPECT_EQ(composer.RamKind(), BdlRamKind::Sdram);
    EXPECT_STREQ(composer.SecondListLabel(), "RAM Configuration");
    EXPECT_EQ(composer.SizeChoices().front().text, "2Mx16");
    EXPECT_EQ(composer.SizeChoices().back().text, "256Mx16");
    // The project's 16M replaces the detected 8M. In a list that doubles from 2M, that is index 3.
    EXPECT_EQ(composer.SizeChoices()[static_cast<size_t>(composer.SelectedSize())].text, "16Mx16");
    EXPECT_EQ(composer.SecondChoices()[static_cast<size_t>(composer.SelectedSecond())].text, "SDR cl2 r12 c10");
    // Another size refills the geometries and takes the first.
    composer.ChooseSize(0);
    // The argument 0 is an index into the size list, here 2Mx16 or code 21. Row 12 with column 10
    // needs code 24, so the old geometry cannot be kept; 11+8 is the one that fits.
    EXPECT_EQ(Texts(composer.SecondChoices()), (std::vector<std::string>{"SDR cl2 r11 c8"}));
    EXPECT_EQ(FormatTargetProfile(composer.Profile()), "QORC231 INTRAM(32k)+EXTSDR(2M,CL2/Row11/Col8)");

    // A project with other memories: defaults, and so said.
    BdlComposer other(Profile("QORC231 INTRAM+EXTMEM(1M)"), Profile("QORC231"), nullptr);
    EXPECT_EQ(other.RamKind(), BdlRamKind::Sram);
    // The detected SRAM has no counterpart in the project, so there is nothing to take over. The
    // text differs from the empty one given when the board has no external RAM at all.
    EXPECT_EQ(other.RamSource(), "Incompatible RAM configuration in project, parameters set to defaults");
    EXPECT_FALSE(other.HasSecondList());
    EXPECT_EQ(other.SizeChoices().front().text, "64kx16");
    EXPECT_EQ(other.SizeChoices().back().text, "256Mx16");
}

TEST(BdlComposer, SizeTexts) {
    // The code is the power of two of the word count, and the unit changes at 20 and 30. Code 32
    // stands for 2^32 words, a count that no longer fits 32 bits, so the text must not be made
    // from a 32-bit size.
    const std::pair<int, const char*> cases[] = {{14, "16kx16"},  {19, "512kx16"}, {20, "1Mx16"},
                                                 {29, "512Mx16"}, {30, "1Gx16"},   {32, "4Gx16"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(BdlRamSizeText(code), text) << code;
}

TEST(BdlComposer, TitlesThatCannotNameABoardAreRefusedAndNothingIsWritten) {
    const std::string path = test::ScratchFolder() + "board.bdl";
    // A closing bracket would end the section name early, a semicolon would start a comment, and a
    // line break would split the header, so such a title could not be read back.
    for (const char* title : {"", "A]B", "A;B", "A/B", "A\\B", "A\rB", "A\nB"}) {
        BdlComposer composer(Profile("QORC220"), Profile("QORC220"), nullptr);
        composer.SetTitle(title);
        std::string error;
        EXPECT_FALSE(composer.Save(path, error)) << title;
        // The title has to be checked before the file is opened for writing, or a refused save
        // would leave an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(path)) << title;
        if (*title == '\0') {
            EXPECT_EQ(error, "No Title set");
            std::string text;
            EXPECT_FALSE(composer.ComposeBdlText(text));
            // Composing without a title reports failure but still fills the text, with <NoTitle>
            // in the header. The rfind from position 0 is a test for the prefix.
            EXPECT_EQ(text.rfind("[<NoTitle>]", 0), 0u);
        } else {
            EXPECT_NE(error.find("must not contain"), std::string::npos) << title;
        }
    }
}

// Written and read again, a board keeps its devices and their modes: a quad multi-purpose port
// too, which the reader would otherwise take as single-bit.
TEST(BdlComposer, SavedFileReadsBack) {
    for (const bool mpSingleBit : {true, false}) {
        SCOPED_TRACE(mpSingleBit ? "single-bit multi-purpose port" : "quad multi-purpose port");
        Devices d;
        BdlComposer composer(Profile("QORC231 INTRAM+1:EXTQNOR(8M)"), Profile("QORC231"), nullptr);
        composer.SetTitle("Roundtrip");
        composer.AddDevice({0x40000000, &d.w25q64, true, false, ""});
        composer.AddDevice({0xC0000000, &d.w25q80, false, mpSingleBit, ""});
        const std::string path = test::ScratchFolder() + "roundtrip.bdl";
        std::string error;
        ASSERT_TRUE(composer.Save(path, error)) << error;
        // The last line's own break is followed by an empty line, so the file ends in two breaks.
        EXPECT_EQ(test::ReadFileBytes(path).substr(test::ReadFileBytes(path).size() - 4), "\r\n\r\n");
        BoardList boards;
        EXPECT_EQ(boards.ReadBdlFile(path, error), 1) << error;
        EXPECT_EQ(error, "");
        // The look-up uses lower case although the title was saved as Roundtrip, so it also relies
        // on names being matched without regard to case.
        const BoardDefinition* board = boards.FindBoard("roundtrip");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->qspiDevice, "Winbond:W25Q64");
        EXPECT_EQ(board->dualQspi, BoardYesNo::Yes);
        EXPECT_EQ(board->qspiSingleBit, BoardYesNo::No);
        EXPECT_EQ(board->mpQspiDevice, "Winbond:W25Q80");
        // The reader's default for this key is Yes, so the false round passes only if the composer
        // writes the No explicitly.
        EXPECT_EQ(board->mpQspiSingleBit, mpSingleBit ? BoardYesNo::Yes : BoardYesNo::No);
        EXPECT_EQ(FormatTargetProfile(board->profile), FormatTargetProfile(composer.Profile()));
    }
}

} // namespace
} // namespace qor

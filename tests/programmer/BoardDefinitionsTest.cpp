// Board definitions: the pin lists, the .bdl reader's keys, sections, aliases and error text,
// the folder scan and the board look-up.
#include "common/TargetProfile.h"
#include "programmer/BoardList.h"
#include "programmer/BoardPinList.h"
#include "programmer/ProgrammerBoardList.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using Codes = std::vector<uint16_t>;

// For a refused text, codes and formatted still describe what the parser had stored before it
// stopped, not an untouched list.
struct PinCase {
    const char* text;
    bool ok;
    Codes codes;
    const char* formatted;
};

TEST(BoardDefinitions, PinLists) {
    // A code is a base for the kind plus the number, with 0x100 added for level 1. P2.15:1 is 0x80
    // + 2 * 16 + 15 = 0xAF, then 0x1AF; SEL12 is 0x20 + 12 = 0x2C. A pin without a level, or with
    // a colon and no digit as in "MK3: BR1", gets level 0. The last case names sixteen pins: the
    // list holds fifteen, and the sixteenth is dropped without an error.
    const PinCase cases[] = {
        {"P2.15:1, DFCS", true, {0x1AF, 0x10}, "P2.15=1, DFCS=0"},
        {"SEL9", false, {}, ""},
        {"SEL12", true, {0x2C}, "SEL12=0"},
        {"sel15", false, {}, ""},
        {"SPICS3=1", true, {0x173}, "SPICS3=1"},
        {"SPICS4", false, {}, ""},
        {"P3 p0.0=1\tP7.9", true, {0x63, 0x180, 0xF9}, "P3=0, P0.0=1, P7.9=0"},
        {"P4", false, {}, ""},
        {"ROW14:0,MK3: BR1", true, {0x3E, 0x43, 0x51}, "ROW14=0, MK3=0, BR1=0"},
        {"DFCS, X", false, {0x10}, "DFCS=0"},
        {"P0 P1 P2 P3 P0 P1 P2 P3 P0 P1 P2 P3 P0 P1 P2 P3",
         true,
         {0x60, 0x61, 0x62, 0x63, 0x60, 0x61, 0x62, 0x63, 0x60, 0x61, 0x62, 0x63, 0x60, 0x61, 0x62},
         "P0=0, P1=0, P2=0, P3=0, P0=0, P1=0, P2=0, P3=0, P0=0, P1=0, P2=0, P3=0, P0=0, P1=0, P2=0"},
    };
    for (const PinCase& c : cases) {
        // The list starts with a code that none of the cases expects, so a parser that appended to
        // old contents instead of clearing them first would fail, also on refused texts.
        Codes codes{0xFFFF};
        EXPECT_EQ(ParsePinList(codes, c.text), c.ok) << c.text;
        EXPECT_EQ(codes, c.codes) << c.text;
        EXPECT_EQ(FormatPinList(codes), c.formatted) << c.text;
    }
    // A code that belongs to no pin kind is still printed, in hex behind two question marks, so it
    // does not vanish from the text.
    EXPECT_EQ(FormatPinList({0x05}), "??5=0");
}

// The reference points into the list, which must outlive it. An index past the end throws from
// at() and fails the test instead of reading stray memory.
const BoardDefinition& Board(const BoardList& list, size_t index) {
    return *list.Boards().at(index);
}

TEST(BoardDefinitions, FolderOfTwoFiles) {
    BoardList list;
    std::string error;
    // The return value counts files, not boards: two files give the four boards checked next.
    EXPECT_EQ(list.ScanFolder(test::FixturePath("bdl"), error), 2);
    ASSERT_EQ(list.Boards().size(), 4u);
    // Files in name order, boards in file order.
    EXPECT_EQ(Board(list, 0).name, "QORC231 INTRAM(32k)+EXTSDR(8M,CL2/Row13/Col9)");
    EXPECT_EQ(Board(list, 1).name, "EVB");
    EXPECT_EQ(Board(list, 2).name, "EVB");
    EXPECT_EQ(Board(list, 3).name, "B710 SRAM");
    EXPECT_EQ(Board(list, 0).fileName, "evb.bdl");
    // The upper-case extension shows that the scan accepts .BDL as well, and that the name is kept
    // without its folder.
    EXPECT_EQ(Board(list, 2).fileName, "second.BDL");

    // The profile from the name, then from CONFIG.
    EXPECT_EQ(FormatTargetProfile(Board(list, 0).profile).rfind("QORC231", 0), 0u);
    EXPECT_EQ(Board(list, 2).profile.Cpu().name, std::string("QORB710"));

    // Two EVBs: both marked, the first read is found, by name or legacy name in any case.
    EXPECT_FALSE(Board(list, 0).duplicateName);
    EXPECT_TRUE(Board(list, 1).duplicateName);
    EXPECT_TRUE(Board(list, 2).duplicateName);
    // Addresses are compared because two boards are called EVB, and an equal name would not show
    // which of them was found.
    EXPECT_EQ(list.FindBoard("evb"), &Board(list, 1));
    EXPECT_EQ(list.FindBoard("Evb231"), &Board(list, 0));
    // The start of the legacy name Evb231 is not enough; the whole name has to match.
    EXPECT_EQ(list.FindBoard("EVB2"), nullptr);

    const BoardDefinition& plain = Board(list, 0);
    EXPECT_EQ(plain.userDefines, (std::vector<std::string>{"EVB", "HASSDRAM", "REV=2"}));
    EXPECT_EQ(plain.dualQspi, BoardYesNo::Yes);
    EXPECT_EQ(plain.DescribeMemories(), "Dual QSPI NOR: Winbond:W25Q64");

    const BoardDefinition& evb = Board(list, 1);
    // The alias S29 is replaced by its device, while an entry already in maker:part form stays as
    // it is. The text as written is kept beside it, and the description below shows both.
    EXPECT_EQ(evb.flashDevices, "AMD:S29GL064/AMD:S29AL016B");
    EXPECT_EQ(evb.flashDevicesAsWritten, "S29/AMD:S29AL016B");
    EXPECT_EQ(evb.serialEnablePins, (Codes{0x1AF, 0x10}));
    EXPECT_EQ(evb.security, BoardYesNo::Yes);
    EXPECT_EQ(evb.usbCrystal, BoardYesNo::No);
    EXPECT_FALSE(evb.hasErrors);
    // The memory lines are joined by line breaks, with none after the last.
    EXPECT_EQ(evb.DescribeMemories(), "Parallel NOR: S29/AMD:S29AL016B (AMD:S29GL064/AMD:S29AL016B)\r\n"
                                      "Multi Purpose QSPI NOR: W25\r\n"
                                      "SPI Flash: ATMEL:AT45DB041 @ P2.15=1, DFCS=0");

    // $DFDEVICES is no alias section: its QspiDevice line is stored nowhere.
    for (const auto& board : list.Boards())
        EXPECT_NE(board->qspiDevice, "ABC");

    const BoardDefinition& sram = Board(list, 3);
    // A board with refused lines stays in the list and is only marked, so its remaining settings
    // can still be used.
    EXPECT_TRUE(sram.hasErrors);
    // The refused 201 leaves the default of 16 MHz in place.
    EXPECT_EQ(sram.spiSramMhz, 16);
    const std::string second = test::FixturePath("bdl") + "/second.BDL";
    // The file's path heads its refused lines once, and a value out of range gets a line of its
    // own before the offending one. As the whole text is compared, evb.bdl must have added
    // nothing.
    EXPECT_EQ(error, second + ":\r\n"
                              "[B710 SRAM]: CONFIG=QORB710 NOTAPROFILE\r\n"
                              "Invalid SPI RAM Speed:\r\n"
                              "[B710 SRAM]: SpiSramMhz=201\r\n"
                              "[B710 SRAM]: DfEnable=SEL9\r\n");
}

// Writes one scratch .bdl file and reads it into a fresh list.
struct ReadText {
    explicit ReadText(const std::string& text) : path(test::ScratchFolder() + "t.bdl") {
        // Only path is set in the initialiser list; the other members are already constructed when
        // the body runs, so the reader can fill list and error here.
        test::WriteFileBytes(path, text);
        boards = list.ReadBdlFile(path, error);
    }
    std::string path;
    BoardList list;
    std::string error;
    int boards = 0;
};

// A rejected pin line is listed and changes nothing: the pins of the good line before it stay.
TEST(BoardDefinitions, RejectedPinLineKeepsTheEarlierPins) {
    const ReadText read("[B]\nDfEnable=P2.15:1, DFCS\nDfEnable=DFCS, X\nDfDisable=P2.15\nDfDisable=SEL9\n");
    ASSERT_EQ(read.boards, 1);
    const BoardDefinition& board = Board(read.list, 0);
    EXPECT_TRUE(board.hasErrors);
    // As the pin table shows, parsing "DFCS, X" leaves 0x10 in the list it is given. The reader
    // must therefore not hand the board's own pins to the parser, or the good line's 0x1AF would
    // be lost.
    EXPECT_EQ(board.serialEnablePins, (Codes{0x1AF, 0x10}));
    EXPECT_EQ(board.serialDisablePins, (Codes{0xAF}));
    // The refused lines come in file order, with enable and disable pins mixed in one list.
    EXPECT_EQ(read.error, read.path + ":\r\n[B]: DfEnable=DFCS, X\r\n[B]: DfDisable=SEL9\r\n");
}

TEST(BoardDefinitions, AliasesAndRepeatedFlashDevices) {
    const ReadText read("[$FLASHDEVICES]\nX=Maker:Part\nx=maker:part\nX=Other:Part\n"
                        "[B]\nFlashDevice=X\nFlashDevice = X \n");
    ASSERT_EQ(read.boards, 1);
    // A second FlashDevice line adds to the first instead of replacing it, and a repeated device
    // is kept twice. Spaces around the key and the value do not count.
    EXPECT_EQ(Board(read.list, 0).flashDevices, "Maker:Part/Maker:Part");
    EXPECT_EQ(Board(read.list, 0).flashDevicesAsWritten, "X/X");
    // The same alias again with the same device is fine; another device is refused.
    EXPECT_EQ(read.error, read.path + ":\r\nX=Other:Part\r\n");
}

TEST(BoardDefinitions, ValuesAndLimits) {
    // The text starts with a UTF-8 byte order mark, which must not spoil the first line. That line
    // stands before the first section and is dropped without an error.
    const ReadText read("\xEF\xBB\xBFignored=before any board\n"
                        "[Carte \xC3\xA9]\n"
                        "LEGACYNAME=Ancienne \xC3\xA9  ; a comment\n"
                        "DfDevice=R\xC3\xA9pertoire \xC3\xA9\n"
                        "DualQspi=maybe\nQspiSingleBit=ON\nSpiSramQuad=0\nEnforceMC=No\n"
                        "SpiSramMhz=10\nSpiSramCsHigh=36\nSpiSramCsHigh=35\n"
                        "SpiSramFamily=  23LC  \nNoEquals\nQspiDevice=\nUnknownKey=1\n"
                        "[unnamed\nDfDevice=lost\n");
    ASSERT_EQ(read.boards, 1);
    const BoardDefinition& b = Board(read.list, 0);
    EXPECT_EQ(b.name, "Carte \xC3\xA9");
    // The comment goes together with the blanks before its semicolon; otherwise the legacy name
    // would end in spaces and the look-up below would fail.
    EXPECT_EQ(b.legacyName, "Ancienne \xC3\xA9");
    // The header without a closing bracket starts no board, and the DfDevice line under it does
    // not overwrite this board's device either.
    EXPECT_EQ(b.serialDevice, "R\xC3\xA9pertoire \xC3\xA9");
    // A word that is neither yes nor no leaves the setting unset and is not listed as an error.
    EXPECT_EQ(b.dualQspi, BoardYesNo::Unset);
    EXPECT_EQ(b.qspiSingleBit, BoardYesNo::Yes);
    EXPECT_EQ(b.spiSramQuad, BoardYesNo::No);
    EXPECT_EQ(b.enforceMemoryController, BoardYesNo::No);
    // No line sets this key, so the value is the default, unlike dualQspi, which stays Unset.
    EXPECT_EQ(b.mpQspiSingleBit, BoardYesNo::Yes);
    EXPECT_EQ(b.spiSramMhz, 10);
    EXPECT_EQ(b.spiSramCsHigh, 35);
    EXPECT_EQ(b.spiSramFamily, "23LC");
    EXPECT_EQ(b.qspiDevice, "");
    // Only the value above the limit of 35 is reported. The line without an equals sign, the empty
    // value, the unknown key and the broken header all pass silently.
    EXPECT_EQ(read.error, read.path + ":\r\nInvalid SPI RAM ChHigh:\r\n[Carte \xC3\xA9]: SpiSramCsHigh=36\r\n");
    EXPECT_EQ(read.list.FindBoard("ANCIENNE \xC3\xA9"), &b);
}

TEST(BoardDefinitions, QspiSramOfACxxxBoard) {
    // The CONFIG value is produced by the formatter from a profile built in code, so the test does
    // not depend on the exact spelling of the profile text.
    TargetProfile profile;
    profile.kindA = MemoryKind::QspiSram;
    const ReadText read(
        "[S]\nCONFIG=" + FormatTargetProfile(profile) +
        "\nSpiSramQuad=yes\nSpiSramFamily=23LC\nSpiSramMhz=50\n[T]\nCONFIG=" + FormatTargetProfile(profile) + "\n");
    ASSERT_EQ(read.boards, 2) << read.error;
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(Board(read.list, 0).DescribeMemories(), "QSPI SRAM: 23LC 50 MHz");
    // Without its own keys the second board falls back to single-bit mode at 16 MHz, and no family
    // is named.
    EXPECT_EQ(Board(read.list, 1).DescribeMemories(), "Single SPI SRAM: 16 MHz");
}

TEST(BoardDefinitions, UnreadableFileAndRebuild) {
    BoardList list;
    std::string error;
    const std::string missing = test::ScratchFolder() + "missing.bdl";
    EXPECT_EQ(list.ReadBdlFile(missing, error), 0);
    EXPECT_EQ(error, "Unable to read " + missing + "\r\n");

    // The project's own files come before the configuration folder's.
    const std::string own = test::ScratchFolder("own") + "own.bdl";
    test::WriteFileBytes(own, "[EVB]\nLEGACYNAME=MINE\nUserDefines=OWN\n");
    ProgrammerBoardList boards;
    boards.SetConfigFolder(test::FixturePath("bdl"));
    // The lambda captures own by reference, so the path has to stay alive as long as Rebuild may
    // call it.
    boards.projectFiles = [&] { return std::vector<std::string>{own}; };
    boards.Rebuild();
    // One board from the project's file and four from the configuration folder.
    EXPECT_EQ(boards.Boards().size(), 5u);
    const std::optional<BoardMatch> evb = boards.FindBoard("EVB");
    ASSERT_TRUE(evb);
    // Three boards are now called EVB. The legacy name MINE proves that the project's own one is
    // found first.
    EXPECT_EQ(evb->legacyName, "MINE");
    EXPECT_EQ(evb->userDefinitions, std::vector<std::string>{"OWN"});
    EXPECT_NE(boards.Errors().find("SpiSramMhz=201"), std::string::npos);
    const std::optional<BoardMatch> plain = boards.FindBoard("evb231");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->memoryDescription, "Dual QSPI NOR: Winbond:W25Q64");
    EXPECT_FALSE(boards.FindBoard("nothing"));
}

// The program runs as a separate process, so the tests see its exit status and both output streams
// as a caller on the command line would.
test::ProgramResult BdlDump(const std::string& file) {
    test::ProgramRequest request;
    request.argv = {QORFLASH_PROGRAM, "bdl-dump", file};
    return test::RunProgram(request);
}

TEST(BoardDefinitions, QorflashDumpsTheBoards) {
    const test::ProgramResult evb = BdlDump(test::FixturePath("bdl/evb.bdl"));
    EXPECT_EQ(evb.exitStatus, 0) << evb.errors;
    EXPECT_EQ(evb.errors, "");
    EXPECT_EQ(evb.output, test::ReadFileBytes(test::FixturePath("bdl/evb.dump")));

    // A file cut in the middle of a line: the boards before the cut, and the cut line refused.
    const std::string truncated = test::FixturePath("bdltruncated/truncated.bdl");
    const test::ProgramResult cut = BdlDump(truncated);
    // The exit status separates three outcomes: 0 for a file read without errors, 1 for boards
    // dumped although lines were refused, and 2 for a file that could not be read.
    EXPECT_EQ(cut.exitStatus, 1);
    EXPECT_EQ(cut.output, "[EVB] truncated.bdl\n"
                          "  Profile: QORC231 INTRAM(32k)\n"
                          "  SPI Flash: ATMEL:AT45DB041\n"
                          "[SECOND] truncated.bdl (errors)\n"
                          "  Profile: QORC231 INTRAM(32k)\n"
                          "  Parallel NOR: AMD:S29AL016B (AMD:S29AL016B)\n");
    // The cut left P2. without a bit number, so the pin list is refused. The program prints plain
    // line feeds where the list's own error text has carriage returns too.
    EXPECT_EQ(cut.errors, truncated + ":\n[SECOND]: DfEnable=P2.\n");

    const test::ProgramResult missing = BdlDump(test::ScratchFolder() + "none.bdl");
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.output, "");
    EXPECT_NE(missing.errors.find("Unable to read "), std::string::npos);
}

} // namespace
} // namespace qor

// qorflash over a simulated chip on a pseudo-terminal: a QSPI image programmed and verified and
// found on the device byte for byte, a target without a blank check saying so, and failures
// that exit 1 without a success line. The HEX file comes from objcopy, not from our own writer.
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include "common/Numbers.h"
#include "tests/programmer/support/QorflashRun.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::LinkOnKyvSim;

std::vector<uint16_t> Image(size_t words) {
    std::vector<uint16_t> image(words);
    for (size_t i = 0; i < words; ++i)
        image[i] = static_cast<uint16_t>(0xA55A ^ (i * 0x3B1));
    return image;
}

// The image as a flat binary and, through objcopy, as Intel HEX; answers the HEX path.
std::string WriteImage(const std::vector<uint16_t>& image, const std::string& folder) {
    std::string bytes;
    for (uint16_t word : image) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    test::WriteFileBytes(folder + "app.bin", bytes);
    test::ProgramRequest request;
    request.argv = {"objcopy", "-I", "binary", "-O", "ihex", folder + "app.bin", folder + "app.hex"};
    EXPECT_EQ(test::RunProgram(request).exitStatus, 0);
    return folder + "app.hex";
}

struct PtyBoard {
    LinkOnKyvSim sim;
    bool ok = false;
    // kyvsim behind a debug-interface board (the serial one unless told), as qorflash links
    // through one.
    explicit PtyBoard(std::vector<std::string> arguments, const char* board = "legacy") {
        arguments.insert(arguments.end(), {"--board", board});
        std::string error;
        ok = sim.StartTarget(arguments, error);
        EXPECT_TRUE(ok) << error;
    }
    std::string Port() const { return const_cast<LinkOnKyvSim&>(sim).Process().SlavePath(); }
    std::string Ask(const std::string& command) { return sim.Control().Ask(command); }
};

const std::string QspiScenario = "serialflash/kyvsim/qspi16m.ini";

TEST(ProgrammingEngine, QorflashProgramsAndVerifiesQspiOverThePort) {
    PtyBoard board({"--scenario", test::FixturePath(QspiScenario)});
    ASSERT_TRUE(board.ok);
    const std::string folder = test::ScratchFolder();
    const std::vector<uint16_t> image = Image(0x900);
    const std::string hex = WriteImage(image, folder);
    const std::vector<std::string> common = {"--chip",     "QORC220",         "--port",
                                             board.Port(), "--driver-dir",    test::FixturePath("serialflash/tdf"),
                                             "--device",   "Winbond:W25Q128", "--yes"};
    std::vector<std::string> program = {"program", "qspi", hex};
    program.insert(program.end(), common.begin(), common.end());
    const test::ProgramResult programmed = test::RunQorflash(program);
    EXPECT_EQ(programmed.exitStatus, 0) << programmed.output << programmed.errors;
    EXPECT_NE(programmed.output.find("QSPI Flash: Program and Verify Success\n"), std::string::npos)
        << programmed.output;

    std::vector<std::string> verify = {"verify", "qspi", hex};
    verify.insert(verify.end(), common.begin(), common.end());
    const test::ProgramResult verified = test::RunQorflash(verify);
    EXPECT_EQ(verified.exitStatus, 0) << verified.output << verified.errors;
    EXPECT_TRUE(verified.output.ends_with("QSPI Flash: Verify Success\n")) << verified.output;

    // The device holds the image, low byte first, and nothing after it.
    const std::string dumped = board.Ask("qspi dump 0 0 " + HexMinWidth(0x80, 2));
    std::string expected;
    for (size_t i = 0; i < 0x40; ++i)
        expected += (i ? " " : "") + HexMinWidth(image[i] & 0xFF, 2) + " " + HexMinWidth(image[i] >> 8, 2);
    EXPECT_EQ(dumped, expected);
    EXPECT_EQ(board.Ask("qspi dump 0 11FE 4"),
              HexMinWidth(image.back() & 0xFF, 2) + " " + HexMinWidth(image.back() >> 8, 2) + " FF FF");

    std::vector<std::string> blank = {"blank", "qspi"};
    blank.insert(blank.end(), common.begin(), common.end());
    const test::ProgramResult checked = test::RunQorflash(blank);
    EXPECT_EQ(checked.exitStatus, 1);
    EXPECT_TRUE(checked.output.ends_with("Blank check not available for this target\n")) << checked.output;
}

// A binary of an odd number of bytes: its last byte is programmed below the erased value, and
// qorflash says that it padded it.
TEST(ProgrammingEngine, QorflashPadsAnOddBinaryAndSaysSo) {
    PtyBoard board({"--scenario", test::FixturePath(QspiScenario)});
    ASSERT_TRUE(board.ok);
    const std::string path = test::ScratchFolder() + "odd.bin";
    test::WriteFileBytes(path, std::string("\x11\x22\x33\x44\x55", 5));
    const test::ProgramResult run =
        test::RunQorflash({"program", "qspi", path, "--chip", "QORC220", "--port", board.Port(), "--driver-dir",
                           test::FixturePath("serialflash/tdf"), "--device", "Winbond:W25Q128", "--yes"});
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.errors.find("qorflash: " + path +
                              ": Warning: file size in 16bit word is not an integer; the last "
                              "byte is padded with 0xFF to a whole word"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(run.output.ends_with("QSPI Flash: Program and Verify Success\n")) << run.output;
    EXPECT_EQ(board.Ask("qspi dump 0 0 8"), "11 22 33 44 55 FF FF FF");
}

// --yes answers the questions whose answer can be taken back, never the DataFlash's switch to
// binary pages, which is for good: qorflash goes on with 264-byte pages and sends no switch.
TEST(ProgrammingEngine, QorflashYesNeverSwitchesTheDataFlashPageSize) {
    PtyBoard board({"--scenario", test::FixturePath("serialflash/kyvsim/dataflash.ini")});
    ASSERT_TRUE(board.ok);
    const std::string bin = test::ScratchFolder() + "data.bin";
    test::WriteFileBytes(bin, std::string(264, '\x5A'));
    const test::ProgramResult run =
        test::RunQorflash({"program", "serial", bin, "--chip", "QORC220", "--port", board.Port(), "--driver-dir",
                           test::FixturePath("serialflash/tdf"), "--device", "AT45TINY", "--pins", "83", "--yes"});
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.errors.find("or NO to continue with 264 Bytes per Page! -> No\n"), std::string::npos) << run.errors;
    EXPECT_EQ(board.Ask("spi sent").find("3D 2A 80 A6"), std::string::npos);
}

// --baud asks for the fast rate after the link start-up: the USB board for the QORCxxx chips takes
// the rate asked for, the serial board switches to its own.
TEST(ProgrammingEngine, QorflashRunsTheLinkAtTheFastRate) {
    for (const auto& [board, speed] :
         {std::pair{"cboard", "host 921600 line 921600"}, std::pair{"legacy", "host 115200 line 115200"}}) {
        SCOPED_TRACE(board);
        PtyBoard pty({"--scenario", test::FixturePath(QspiScenario)}, board);
        ASSERT_TRUE(pty.ok);
        const std::string hex = WriteImage(Image(0x200), test::ScratchFolder());
        const test::ProgramResult run = test::RunQorflash(
            {"program", "qspi", hex, "--chip", "QORC220", "--port", pty.Port(), "--driver-dir",
             test::FixturePath("serialflash/tdf"), "--device", "Winbond:W25Q128", "--yes", "--baud", "921600"});
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        EXPECT_TRUE(run.output.ends_with("QSPI Flash: Program and Verify Success\n")) << run.output;
        EXPECT_EQ(pty.Ask("speed"), speed);
    }
    EXPECT_EQ(test::RunQorflash({"program", "qspi", "x.hex", "--chip", "QORC220", "--port", "COM1", "--baud", "fast"})
                  .exitStatus,
              2);
}

TEST(ProgrammingEngine, QorflashTakesChipAndDeviceFromTheBoard) {
    PtyBoard board({"--scenario", test::FixturePath(QspiScenario)});
    ASSERT_TRUE(board.ok);
    const std::string hex = WriteImage(Image(0x100), test::ScratchFolder());
    const std::vector<std::string> common = {
        "--board", "evb220",     "--bdl",        test::FixturePath("serialflash/evb220.bdl"),
        "--port",  board.Port(), "--driver-dir", test::FixturePath("serialflash/tdf"),
        "--yes"};
    std::vector<std::string> program = {"program", "qspi", hex};
    program.insert(program.end(), common.begin(), common.end());
    const test::ProgramResult programmed = test::RunQorflash(program);
    EXPECT_EQ(programmed.exitStatus, 0) << programmed.output << programmed.errors;
    EXPECT_NE(programmed.output.find("QSPI Flash: Program and Verify Success\n"), std::string::npos)
        << programmed.output;

    // A board that is not defined, and a board without --driver-dir for its device.
    std::vector<std::string> unknown = {"verify", "qspi", hex, "--board", "nothing", "--port", board.Port()};
    EXPECT_EQ(test::RunQorflash(unknown).exitStatus, 2);
    std::vector<std::string> noDrivers = {
        "verify", "qspi",      hex, "--board", "EVB220", "--bdl", test::FixturePath("serialflash/evb220.bdl"),
        "--port", board.Port()};
    const test::ProgramResult refused = test::RunQorflash(noDrivers);
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.errors.find("--board needs --driver-dir"), std::string::npos) << refused.errors;
}

TEST(ProgrammingEngine, QorflashFailuresExitOneWithoutASuccessLine) {
    struct Case {
        const char* name;
        std::vector<std::string> kyvsim;
        std::vector<std::string> faults;
        std::vector<std::string> arguments; // after the image
        const char* target;
        const char* last;     // the start of the last result line, or of the refusal
        bool refused = false; // the refusal goes to standard error, before any result line
    };
    const std::vector<Case> cases = {
        {"stuck QSPI page",
         {"--scenario", test::FixturePath(QspiScenario)},
         {"qspi stuck-page 400"},
         {"--chip", "QORC220", "--driver-dir", test::FixturePath("serialflash/tdf"), "--device", "Winbond:W25Q128",
          "--yes"},
         "qspi",
         "QSPI Flash: "},
        {"external RAM that drops a block",
         {"--chip", "QORB620"},
         {"set-dropped 1000100 80"},
         {"--chip", "QORB620"},
         "ram",
         "External RAM: Program FAILED at 00000100"},
        {"embedded flash that does not keep a block",
         {"--chip", "QORB720"},
         {"set-io 18 1", "set-dropped 80 80"},
         {"--chip", "QORB720"},
         "embedded",
         "Embedded Flash: Program FAILED at 0A000080"},
        {"embedded flash that keeps only the first word of a block",
         {"--chip", "QORB720"},
         {"set-io 18 1", "set-dropped 81 7F"},
         {"--chip", "QORB720"},
         "embedded",
         "Embedded Flash: Program FAILED at 0A000081"},
        {"QSPI image larger than the device",
         {"--scenario", test::FixturePath(QspiScenario)},
         {"qspi id EF 30 10", "qspi size 10000"},
         {"--chip", "QORC220", "--driver-dir", test::FixturePath("serialflash/tdf"), "--device", "Winbond:W25X05",
          "--start", "7F00"},
         "qspi",
         "qorflash: Image too big for selected QSPI Flash!",
         true},
        {"QSPI configuration that does not take",
         {"--scenario", test::FixturePath(QspiScenario)},
         {"qspi registers-locked"},
         {"--chip", "QORC220", "--driver-dir", test::FixturePath("serialflash/tdf"), "--device", "Winbond:W25Q128",
          "--yes"},
         "qspi",
         "qorflash: Device configuration did not take",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyBoard board(c.kyvsim);
        ASSERT_TRUE(board.ok);
        for (const std::string& fault : c.faults)
            ASSERT_EQ(board.Ask(fault), "ok") << fault;
        const std::string hex = WriteImage(Image(0x300), test::ScratchFolder());
        std::vector<std::string> arguments = {"program", c.target, hex, "--port", board.Port()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const test::ProgramResult run = test::RunQorflash(arguments);
        EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
        // An erase may have succeeded on the way; no write is reported as one.
        EXPECT_EQ(run.output.find("Program Success"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Program and Verify Success"), std::string::npos) << run.output;
        if (c.refused) {
            EXPECT_NE(run.errors.find(c.last), std::string::npos) << run.errors;
            EXPECT_EQ(run.output.find("Programming..."), std::string::npos) << run.output;
            continue;
        }
        const size_t lastLine = run.output.rfind('\n', run.output.size() - 2);
        const std::string last = run.output.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
        EXPECT_EQ(last.rfind(c.last, 0), 0u) << run.output;
    }
}

} // namespace
} // namespace qor

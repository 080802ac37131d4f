// qorflash over a simulated chip on a pseudo-terminal: a QSPI image programmed and verified and
// found on the device byte for byte, placed where the file's own start says, an erase checked
// blank, and failures that exit 1 without a success line. The HEX files come from objcopy, not
// from our own writer.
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

// The image as a flat binary and, through objcopy, as Intel HEX whose first record is at byte
// address `at`; answers the HEX path.
std::string WriteImage(const std::vector<uint16_t>& image, const std::string& folder, uint32_t at = 0) {
    std::string bytes;
    for (uint16_t word : image) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    test::WriteFileBytes(folder + "app.bin", bytes);
    test::ProgramRequest request;
    request.argv = {"objcopy",
                    "-I",
                    "binary",
                    "-O",
                    "ihex",
                    "--change-addresses",
                    "0x" + HexToString(at),
                    folder + "app.bin",
                    folder + "app.hex"};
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
    EXPECT_EQ(programmed.errors.find("bytes ("), std::string::npos) << "no progress through a pipe";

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
    EXPECT_TRUE(checked.output.ends_with(
        "QSPI Flash: Device is NOT BLANK - Addr= 00000000: Read=" + HexMinWidth(image[0], 4) + "\n"))
        << checked.output;
}

// An image that carries its own start goes where the programmer dialog puts it: a HEX file at its
// first record's address. --start would send it elsewhere and is refused; it places a raw binary.
TEST(ProgrammingEngine, QorflashPlacesAnImageWhereItsOwnStartSays) {
    PtyBoard board({"--scenario", test::FixturePath(QspiScenario)});
    ASSERT_TRUE(board.ok);
    const std::string folder = test::ScratchFolder();
    const std::vector<uint16_t> image = Image(0x80);
    const std::string hex = WriteImage(image, folder, 0x2000); // word 0x1000
    const std::vector<std::string> common = {"--chip",     "QORC220",         "--port",
                                             board.Port(), "--driver-dir",    test::FixturePath("serialflash/tdf"),
                                             "--device",   "Winbond:W25Q128", "--yes"};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), common.begin(), common.end());
        return test::RunQorflash(arguments);
    };
    const std::string first = HexMinWidth(image[0] & 0xFF, 2) + " " + HexMinWidth(image[0] >> 8, 2);
    const test::ProgramResult programmed = run({"program", "qspi", hex});
    EXPECT_EQ(programmed.exitStatus, 0) << programmed.output << programmed.errors;
    EXPECT_EQ(board.Ask("qspi dump 0 2000 2"), first);
    EXPECT_EQ(board.Ask("qspi dump 0 0 2"), "FF FF");

    const test::ProgramResult refused = run({"verify", "qspi", hex, "--start", "0"});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(
        refused.errors.find("--start applies to raw binaries only: " + hex + " carries its own start address 1000"),
        std::string::npos)
        << refused.errors;
    EXPECT_EQ(refused.output, "");

    const test::ProgramResult raw = run({"program", "qspi", folder + "app.bin", "--start", "2000"});
    EXPECT_EQ(raw.exitStatus, 0) << raw.output << raw.errors;
    EXPECT_EQ(board.Ask("qspi dump 0 4000 2"), first);
}

// An erase is checked blank: a page that kept its words fails the erase, and the blank check finds
// it. The small part keeps the check of the whole device short.
TEST(ProgrammingEngine, QorflashEraseIsCheckedBlank) {
    PtyBoard board({"--scenario", test::FixturePath(QspiScenario)});
    ASSERT_TRUE(board.ok);
    for (const char* setup : {"qspi id EF 30 10", "qspi size 10000", "qspi sector 1000", "qspi poke 0 3000 12 34"})
        ASSERT_EQ(board.Ask(setup), "ok") << setup;
    auto run = [&](const char* command) {
        return test::RunQorflash({command, "qspi", "--chip", "QORC220", "--port", board.Port(), "--driver-dir",
                                  test::FixturePath("serialflash/tdf"), "--device", "Winbond:W25X05", "--yes"});
    };
    const test::ProgramResult erased = run("erase");
    EXPECT_EQ(erased.exitStatus, 0) << erased.output << erased.errors;
    EXPECT_TRUE(erased.output.ends_with("QSPI Flash: Erase Success\n")) << erased.output;
    const test::ProgramResult empty = run("blank");
    EXPECT_TRUE(empty.output.ends_with("QSPI Flash: Device is empty\n")) << empty.output;

    // Page 0x3000 (word 0x1800) ignores the erase and keeps its words.
    ASSERT_EQ(board.Ask("qspi poke 0 3000 12 34"), "ok");
    ASSERT_EQ(board.Ask("qspi stuck-page 3000"), "ok");
    const test::ProgramResult stuck = run("erase");
    EXPECT_EQ(stuck.exitStatus, 1);
    EXPECT_EQ(stuck.output.find("Erase Success"), std::string::npos) << stuck.output;
    EXPECT_TRUE(stuck.output.ends_with("QSPI Flash: Device is NOT BLANK - Addr= 00001800: Read=3412\n"))
        << stuck.output;
    const test::ProgramResult checked = run("blank");
    EXPECT_EQ(checked.exitStatus, 1);
    EXPECT_TRUE(checked.output.ends_with("QSPI Flash: Device is NOT BLANK - Addr= 00001800: Read=3412\n"))
        << checked.output;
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

// On a terminal the progress goes to standard error, a line a second at most: 16 KiB at 57600
// baud take about three seconds of the line alone. Through a pipe (the other tests) there is none.
TEST(ProgrammingEngine, QorflashShowsProgressOnATerminalOnly) {
    PtyBoard board({"--scenario", test::FixturePath(QspiScenario), "--line-rate", "auto"}, "cboard");
    ASSERT_TRUE(board.ok);
    const std::string folder = test::ScratchFolder();
    WriteImage(Image(0x2000), folder);
    const std::vector<std::string> arguments = {QORFLASH_PROGRAM,
                                                "program",
                                                "qspi",
                                                folder + "app.bin",
                                                "--chip",
                                                "QORC220",
                                                "--port",
                                                board.Port(),
                                                "--yes",
                                                "--driver-dir",
                                                test::FixturePath("serialflash/tdf"),
                                                "--device",
                                                "Winbond:W25Q128",
                                                "--baud",
                                                "57600"};
    test::ProgramRequest request;
    std::string command;
    for (const std::string& argument : arguments)
        command += (command.empty() ? "'" : " '") + argument + "'";
    // script gives the program a terminal for its output and copies what it shows.
    request.argv = {"script", "-qec", command, "/dev/null"};
    request.timeout = std::chrono::seconds(60);
    const test::ProgramResult shown = test::RunProgram(request);
    EXPECT_EQ(shown.exitStatus, 0) << shown.output << shown.errors;
    EXPECT_NE(shown.output.find("QSPI Flash: Program and Verify Success"), std::string::npos) << shown.output;
    size_t lines = 0;
    for (size_t at = shown.output.find("Programming... "); at != std::string::npos;
         at = shown.output.find("Programming... ", at + 1)) {
        const size_t end = shown.output.find('\n', at);
        const std::string line = shown.output.substr(at, end - at);
        EXPECT_NE(line.find(" of 16384 bytes ("), std::string::npos) << line;
        EXPECT_NE(line.find("%)"), std::string::npos) << line;
        ++lines;
    }
    EXPECT_GE(lines, 1u) << shown.output;
    EXPECT_LE(lines, 10u) << shown.output;
}

// The descriptions an installation ships read without a message, and their parts program the
// simulated devices of the same ids: a QSPI NOR flash whose quad mode is configured first, and a
// DataFlash of 264-byte pages.
TEST(ProgrammingEngine, QorflashProgramsWithTheShippedDescriptions) {
    const std::string list = test::ScratchFolder() + "devices.csv";
    const test::ProgramResult listed =
        test::RunQorflash({"devlist", "--csv", "--driver-dir", QOR_SHIPPED_DRIVERS, "-o", list});
    EXPECT_EQ(listed.exitStatus, 0) << listed.errors;
    EXPECT_EQ(listed.errors, "");
    const std::string devices = test::ReadFileBytes(list);
    for (const char* row :
         {"(Q)SPI NOR;Winbond;W25Q128JV", "(Q)SPI NOR;Micron;MT25QL256ABA", "DataFlash;Adesto;AT45DB041E",
          "DataFlash;Microchip;25LC256", "par. NOR;Infineon;S29GL512S"})
        EXPECT_NE(devices.find(row), std::string::npos) << row << "\n" << devices;

    struct Case {
        const char* scenario;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"serialflash/kyvsim/qspi16m.ini", {"qspi", "--device", "Winbond:W25Q128JV", "--yes"}},
        {"serialflash/kyvsim/dataflash.ini", {"serial", "--device", "AT45DB041E", "--pins", "83"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        PtyBoard board({"--scenario", test::FixturePath(c.scenario)});
        ASSERT_TRUE(board.ok);
        const std::string folder = test::ScratchFolder();
        WriteImage(Image(0x210), folder);
        std::vector<std::string> arguments = {"program",    c.arguments[0], folder + "app.bin",
                                              "--chip",     "QORC220",      "--port",
                                              board.Port(), "--driver-dir", QOR_SHIPPED_DRIVERS};
        arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
        const test::ProgramResult run = test::RunQorflash(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        EXPECT_TRUE(run.output.ends_with("Flash: Program and Verify Success\n")) << run.output;
    }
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
        bool binary = false;  // the raw binary instead of the HEX file (a start of the user's)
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
         true,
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
        const std::string folder = test::ScratchFolder();
        const std::string hex = WriteImage(Image(0x300), folder);
        std::vector<std::string> arguments = {"program", c.target, c.binary ? folder + "app.bin" : hex, "--port",
                                              board.Port()};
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

/*
 * Checks serial settings all the way from text to device. Text is parsed into settings, the
 * settings are turned into termios flags, and an open port puts them on the line. The first two
 * tests work on plain values and need no device, while each port test opens the slave side of its
 * own pseudo-terminal. What reached the line is read back with tcgetattr through the
 * pseudo-terminal's descriptor, so the port does not vouch for itself.
 */
#include "platform/PosixSerialPort.h"
#include "platform/SerialSettings.h"
#include "platform/SerialTermios.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/serial/PortHolder.h"
#include "tests/support/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

namespace qor {
namespace {

// Fields are read from the left up to the first bad one; that one and those after it keep their
// defaults of 19200, N, 8 and 2. In 4800,N,x,1 two fields count and the final 1 is not used, so
// the stop bits stay 2. Parity keeps the letter case it was given in.
TEST(SerialSettings, ReadsTheFieldsItCanAndKeepsTheRest) {
    struct Case {
        const char* text;
        int fields;
        unsigned baud;
        char parity;
        unsigned dataBits;
        unsigned stopBits;
    } cases[] = {
        {"115200,N,8,1", 4, 115200, 'N', 8, 1}, {"57600,e,7,2", 4, 57600, 'e', 7, 2},
        {" 9600,O, 8, 1", 4, 9600, 'O', 8, 1},  {"4800,N", 2, 4800, 'N', 8, 2},
        {"4800,N,x,1", 2, 4800, 'N', 8, 2},     {"", 0, 19200, 'N', 8, 2},
        {"fast", 0, 19200, 'N', 8, 2},          {"99999999999,N,8,1", 0, 19200, 'N', 8, 2},
    };
    for (const Case& c : cases) {
        // Made anew for each case, since fields the text does not set must show the defaults and
        // not values from the case before.
        SerialSettings settings;
        EXPECT_EQ(ParseSerialSettings(c.text, settings), c.fields) << c.text;
        EXPECT_EQ(settings.baud, c.baud) << c.text;
        EXPECT_EQ(settings.parity, c.parity) << c.text;
        EXPECT_EQ(settings.dataBits, c.dataBits) << c.text;
        EXPECT_EQ(settings.stopBits, c.stopBits) << c.text;
    }
}

// A lower-case o gives odd parity, the unknown letter X gives none, and 3 stop bits come out as
// one.
TEST(SerialTermios, RawLinesWithTheSettingsAskedFor) {
    struct Case {
        const char* text;
        speed_t speed;
        tcflag_t size;
        bool parity;
        bool odd;
        bool twoStops;
    } cases[] = {
        {"115200,N,8,1", B115200, CS8, false, false, false},
        {"57600,E,7,2", B57600, CS7, true, false, true},
        {"9600,o,5,1", B9600, CS5, true, true, false},
        {"19200,X,6,3", B19200, CS6, false, false, false},
    };
    for (const Case& c : cases) {
        SerialSettings settings;
        ParseSerialSettings(c.text, settings);
        termios state{};
        // Start from a line with flow control, echo and line editing switched on, so the checks
        // show that old flags are cleared and not merely left alone. CS8 fills the size bits on
        // Linux, so a size or-ed in without clearing them first would still read CS8 in the CS5
        // case.
        state.c_iflag = IXON | IXOFF | ICRNL;
        state.c_cflag = CRTSCTS | CS8 | PARODD;
        state.c_lflag = ICANON | ECHO | ISIG;
        state.c_oflag = OPOST;
        std::string error;
        ASSERT_TRUE(SettingsToTermios(settings, state, error)) << error;
        EXPECT_EQ(cfgetispeed(&state), c.speed) << c.text;
        EXPECT_EQ(cfgetospeed(&state), c.speed) << c.text;
        EXPECT_EQ(state.c_cflag & CSIZE, c.size) << c.text;
        EXPECT_EQ((state.c_cflag & PARENB) != 0, c.parity) << c.text;
        EXPECT_EQ((state.c_cflag & PARODD) != 0, c.odd) << c.text;
        EXPECT_EQ((state.c_cflag & CSTOPB) != 0, c.twoStops) << c.text;
        EXPECT_EQ(state.c_cflag & CRTSCTS, 0u) << c.text;
        EXPECT_EQ(state.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u) << c.text;
        EXPECT_EQ(state.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.text;
        EXPECT_EQ(state.c_oflag & OPOST, 0u) << c.text;
    }
    // The parser passes these numbers on unchecked and the conversion refuses them: 12345 has no
    // speed constant, and termios knows only 5 to 8 data bits.
    for (const char* text : {"12345,N,8,1", "9600,N,9,1", "9600,N,4,1"}) {
        SerialSettings settings;
        ParseSerialSettings(text, settings);
        termios state{};
        std::string error;
        EXPECT_FALSE(SettingsToTermios(settings, state, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// A pseudo-terminal keeps 8 data bits without parity whatever it is told; speed and stop bits
// reach it.
TEST(PosixSerialPort, AppliesLineSettingsToTheDevice) {
    // Declared before the port, so it is destroyed after it and the device outlives the port.
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    std::string error;
    auto port = PosixSerialPort::Open(pty.SlavePath(), error);
    ASSERT_TRUE(port) << error;
    for (const char* text : {"115200,N,8,1", "57600,N,8,2"}) {
        SerialSettings settings;
        ParseSerialSettings(text, settings);
        ASSERT_TRUE(port->Apply(settings, error)) << error;
        termios state{};
        ASSERT_EQ(tcgetattr(pty.Slave(), &state), 0);
        // Only the two speeds in the list are told apart here; a third would need its own
        // constant.
        EXPECT_EQ(cfgetospeed(&state), static_cast<speed_t>(settings.baud == 115200 ? B115200 : B57600)) << text;
        EXPECT_EQ((state.c_cflag & CSTOPB) != 0, settings.stopBits == 2) << text;
        EXPECT_EQ(state.c_iflag & (IXON | IXOFF), 0u) << text;
        EXPECT_EQ(state.c_lflag & ICANON, 0u) << text;
    }
}

// A refused Apply must change nothing. The speed in 9600,N,9,1 is valid by itself, so reading back
// 38400 shows that it was not set before the data bits were refused.
TEST(PosixSerialPort, RefusesSettingsTheLineCannotTakeAndKeepsTheOldOnes) {
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    std::string error;
    auto port = PosixSerialPort::Open(pty.SlavePath(), error);
    ASSERT_TRUE(port) << error;
    SerialSettings good;
    ParseSerialSettings("38400,N,8,1", good);
    ASSERT_TRUE(port->Apply(good, error));
    for (const char* text : {"12345,N,8,1", "9600,N,9,1"}) {
        SerialSettings bad;
        ParseSerialSettings(text, bad);
        error.clear();
        EXPECT_FALSE(port->Apply(bad, error)) << text;
        EXPECT_NE(error.find(pty.SlavePath()), std::string::npos) << error;
        termios state{};
        ASSERT_EQ(tcgetattr(pty.Slave(), &state), 0);
        EXPECT_EQ(cfgetospeed(&state), static_cast<speed_t>(B38400)) << text;
    }
}

TEST(PosixSerialPort, OpensOnlySerialDevicesNotHeldByAnother) {
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    std::string folder = test::ScratchFolder();
    std::ofstream(folder + "plain") << "not a port";

    std::string error;
    EXPECT_FALSE(PosixSerialPort::Open(folder + "plain", error));
    EXPECT_NE(error.find("not a serial device"), std::string::npos) << error;
    EXPECT_FALSE(PosixSerialPort::Open(folder + "missing", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // Held by another process.
    test::PortHolder holder(pty.SlavePath());
    ASSERT_TRUE(holder.Holds());
    // Cleared so that the text found below comes from this attempt.
    error.clear();
    EXPECT_FALSE(PosixSerialPort::Open(pty.SlavePath(), error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    holder.Release();

    // Free again once the holder has gone; a second opener in this process is kept out as well.
    auto first = PosixSerialPort::Open(pty.SlavePath(), error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(PosixSerialPort::Open(pty.SlavePath(), error));
}

TEST(PosixSerialPort, ModemLinesOfAPseudoTerminalAreIgnoredQuietly) {
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    std::string error;
    auto port = PosixSerialPort::Open(pty.SlavePath(), error);
    ASSERT_TRUE(port) << error;
    // A pseudo-terminal has no modem lines to set, so these calls only have to return, and the
    // status read afterwards shows both inputs off.
    port->SetRts(true);
    port->SetDtr(false);
    ModemStatus status = port->ReadModemStatus();
    EXPECT_FALSE(status.cts);
    EXPECT_FALSE(status.dsr);
}

} // namespace
} // namespace qor

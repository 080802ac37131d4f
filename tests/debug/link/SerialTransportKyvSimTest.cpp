/*
 * Opens a simulated target through a COM port number and exchanges two commands with it over the
 * real transport and the real clock. The simulator is started first and tied to port 9, then the
 * transport gets its number and settings and opens the port.
 */
#include "debug/link/SerialTransport.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qor {
namespace {

// The transport against the simulated target as a separate program, reached as a COM port.
TEST(SerialTransportKyvSim, CommandsReachTheSimulatedTargetThroughAComNumber) {
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--chip", "QORB621", "--line-rate", "auto"}, error)) << error;
    sim.UseAsComPort(9);
    ComPortOpener opener(nullptr);
    ScriptedPrompt prompt;
    MonotonicClock clock;
    SerialTransport link(opener, prompt, clock);
    link.SetPortNumber(9);
    ASSERT_TRUE(link.ApplySettings("115200,N,8,1"));
    ASSERT_TRUE(link.OpenPort(true, false)) << link.LastError();

    // Two commands in one buffer: 05 writes 0x1234 to register 10, low byte first, and 04 reads it
    // back. The reply is therefore the acknowledge AC, then 34 12.
    const uint8_t write[] = {0x05, 0x10, 0x34, 0x12, 0x04, 0x10};
    ASSERT_TRUE(link.WriteBuffered(write, sizeof write));
    uint8_t byte = 0;
    double stamp = 0;
    std::vector<uint8_t> reply;
    while (reply.size() < 3 && link.ReadByte(byte, stamp))
        reply.push_back(byte);
    EXPECT_EQ(reply, (std::vector<uint8_t>{0xAC, 0x34, 0x12}));
    link.OpenPort(false, true);
    // The variable belongs to the whole process, so it is removed to keep port 9 from leading
    // later tests to this simulator.
    unsetenv("QOR_COMPORT_9");
}

} // namespace
} // namespace qor

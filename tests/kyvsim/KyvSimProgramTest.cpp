/*
 * Runs kyvsim as a separate process and checks it from outside: bytes go in and out through its
 * pseudo-terminal, and commands through its control socket. Each test starts its own process with
 * chosen arguments, opens the terminal path it reports and compares the replies byte for byte.
 * Missing or surplus replies show up by waiting a short while for one more byte. Where a control
 * socket is used, it prepares or inspects the simulated chip without putting bytes on the line.
 * Files go to a folder named after the running test.
 */
#include "tests/support/ScratchFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/kyvsim/KyvSimControlClient.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qor {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// A reply that comes returns as soon as it is whole, so the wait for one may be generous: a loaded
// machine takes seconds where a quiet one takes a millisecond. That nothing (more) comes can only
// be watched for a while.
constexpr std::chrono::milliseconds ReplyWait = test::GenerousWait;
constexpr std::chrono::milliseconds QuietWait = 300ms;

// The folder carries the running test's name, so two tests can both ask for "control" without
// meeting. Calling it again within one test gives the same path, as an existing folder is no
// error. It needs a running test: outside one, current_test_info() is null.
std::string Scratch(const std::string& name) {
    std::filesystem::path folder =
        std::filesystem::path(test::ScratchRoot()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// A client that knows nothing of the host's link: plain termios and bytes.
class RawClient {
public:
    // A failed open leaves fd_ at -1 and Valid() false. The descriptor does not block, so the
    // waiting is left to the poll in Read.
    explicit RawClient(const std::string& path, speed_t speed = B115200) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios state{};
        if (fd_ >= 0 && tcgetattr(fd_, &state) == 0) {
            // Without raw mode the terminal would hold a reply back until a newline byte came, and
            // would echo it to the simulator as if it were a request.
            cfmakeraw(&state);
            // A pseudo-terminal does not slow bytes down by itself; the speed is a setting that
            // the pacing test expects kyvsim to follow.
            cfsetspeed(&state, speed);
            tcsetattr(fd_, TCSANOW, &state);
        }
    }
    ~RawClient() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Valid() const { return fd_ >= 0; }
    // A partial write counts as failure and is not retried, so a true result means that the whole
    // request was handed over.
    bool Send(const Bytes& bytes) {
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until `count` bytes came or `timeout` passed without the count being reached.
    Bytes Read(size_t count, std::chrono::milliseconds timeout) {
        Bytes bytes;
        // One deadline covers the whole read; bytes that trickle in do not extend it.
        auto end = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < count) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd entry{fd_, POLLIN, 0};
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0)
                break;
            uint8_t block[2048];
            // Takes no more than was asked for, so surplus bytes stay in the terminal and the next
            // Read finds them. A count of 0 returns at once without reading.
            ssize_t got = read(fd_, block, std::min(sizeof block, count - bytes.size()));
            if (got > 0)
                bytes.insert(bytes.end(), block, block + got);
        }
        return bytes;
    }

private:
    int fd_ = -1;
};

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Drops the first field of each line, up to its first space, which leaves the text the test
    // can predict. A line without a space is kept whole, because npos + 1 wraps round to 0.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
}

TEST(KyvSimProgram, AnswersARawClientAndWritesItsTranscript) {
    std::string transcript = Scratch("t.log");
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--chip", "QORB621", "--transcript", transcript}, error)) << error;
    EXPECT_EQ(sim.SlavePath().rfind("/dev/pts/", 0), 0u) << sim.SlavePath();
    RawClient client(sim.SlavePath());
    ASSERT_TRUE(client.Valid());

    // Writes 1234 to I/O register 10: the value travels low byte first, and a single AC
    // acknowledges it.
    ASSERT_TRUE(client.Send({0x05, 0x10, 0x34, 0x12}));
    EXPECT_EQ(client.Read(1, ReplyWait), Bytes{0xAC});
    ASSERT_TRUE(client.Send({0x04, 0x10}));
    EXPECT_EQ(client.Read(2, ReplyWait), (Bytes{0x34, 0x12}));
    // Asks for 03E8, that is 1000 words, from 0200. The request is refused silently, so only the
    // quiet wait and the transcript show it.
    ASSERT_TRUE(client.Send({0x0B, 0x00, 0x02, 0x00, 0x00, 0xE8, 0x03}));
    EXPECT_TRUE(client.Read(1, QuietWait).empty());
    // The same request with 01E8, 488 words, is answered with 2 * 488 = 976 bytes and no
    // acknowledge after them.
    ASSERT_TRUE(client.Send({0x0B, 0x00, 0x02, 0x00, 0x00, 0xE8, 0x01}));
    EXPECT_EQ(client.Read(976, ReplyWait).size(), 976u);
    EXPECT_TRUE(client.Read(1, QuietWait).empty());

    // The process is ended before its transcript is read, so the comparison sees the finished
    // file.
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_EQ(Lines(transcript), (std::vector<std::string>{
                                     "WrIo r=10 v=1234 -> AC",
                                     "RdIo r=10 -> 34 12",
                                     "RdBlock lo=0200 hi=0000 n=1000 -> refused",
                                     "RdBlock lo=0200 hi=0000 n=488 -> 976 bytes",
                                 }));
}

// A host that stops reading: the replies wait for it (more than the pseudo-terminal holds, for
// longer than any write would wait), and kyvsim is still there when the host reads again.
TEST(KyvSimProgram, AHostThatStopsReadingLosesNothing) {
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--chip", "QORB621"}, error)) << error;
    RawClient client(sim.SlavePath());
    ASSERT_TRUE(client.Valid());
    constexpr size_t Requests = 100;
    constexpr size_t ReplyBytes = 976;
    for (size_t i = 0; i < Requests; ++i)
        ASSERT_TRUE(client.Send({0x0B, 0x00, 0x02, 0x00, 0x00, 0xE8, 0x01}));
    // Nothing reads during this time, while 100 * 976 = 97600 reply bytes are owed.
    std::this_thread::sleep_for(6s);
    EXPECT_EQ(client.Read(Requests * ReplyBytes, ReplyWait).size(), Requests * ReplyBytes);
    // One more command after the backlog shows that the simulator still takes requests.
    ASSERT_TRUE(client.Send({0x04, 0x10}));
    EXPECT_EQ(client.Read(2, ReplyWait).size(), 2u);
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(KyvSimProgram, PersonalitiesChangeTheLayoutAndTheAcknowledge) {
    test::KyvSimProcess qorc, noAck;
    std::string error;
    ASSERT_TRUE(qorc.Start({"--chip", "qorc242"}, error)) << error;
    ASSERT_TRUE(noAck.Start({"--chip", "QORA421"}, error)) << error;
    RawClient toQorc(qorc.SlavePath()), toNoAck(noAck.SlavePath());
    // Two requests in one write: 01 stores 123456, low byte first, and 00 reads it back from the
    // same address bytes E0 83. The reply is therefore AC for the write, then the three data
    // bytes.
    ASSERT_TRUE(toQorc.Send({0x01, 0xE0, 0x83, 0x56, 0x34, 0x12, 0x00, 0xE0, 0x83}));
    EXPECT_EQ(toQorc.Read(4, ReplyWait), (Bytes{0xAC, 0x56, 0x34, 0x12}));
    ASSERT_TRUE(toNoAck.Send({0x05, 0x10, 0x34, 0x12}));
    EXPECT_TRUE(toNoAck.Read(1, QuietWait).empty());
    // This chip sends nothing after a write, so only reading the register back proves that the
    // write took effect.
    ASSERT_TRUE(toNoAck.Send({0x04, 0x10}));
    EXPECT_EQ(toNoAck.Read(2, ReplyWait), (Bytes{0x34, 0x12}));
}

// Every argument list must make Start fail by its own. QORC242 starts in other tests, so in the
// list that pairs it with a cache value, that value is what gets refused.
TEST(KyvSimProgram, RefusesUnknownChipsAndArguments) {
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--chip", "QORZ999"}, std::vector<std::string>{"--bogus"},
          std::vector<std::string>{"--fault", "explode"}, std::vector<std::string>{"--cache", "2,40000,8000"},
          std::vector<std::string>{"--chip", "QORC242", "--cache", "9"}, std::vector<std::string>{"--rx-buffer", "0"},
          std::vector<std::string>{"--rx-buffer", "many"}}) {
        test::KyvSimProcess sim;
        std::string error;
        EXPECT_FALSE(sim.Start(arguments, error)) << arguments[0];
    }
}

// One connection to the control socket.
using ControlClient = test::KyvSimControlClient;

// Each fault armed at start-up against the first bytes the raw client sends.
TEST(KyvSimProgram, InjectsEachFault) {
    // The expected bytes are the complete answer, with nothing following; an earliest of 0 ms
    // means that the time is not checked. In the corrupt case 0x12 arrives as 0x93, which differs
    // from it in exactly the bits of 0x81.
    struct Case {
        const char* fault;
        Bytes request;
        Bytes expected;
        std::chrono::milliseconds earliest;
    } cases[] = {
        {"drop out byte 2", {0x04, 0x10}, {0x34}, 0ms},
        {"dup out byte 1", {0x04, 0x10}, {0x34, 0x34, 0x12}, 0ms},
        {"corrupt 81 out byte 2", {0x04, 0x10}, {0x34, 0x93}, 0ms},
        {"late 1500", {0x04, 0x10}, {0x34, 0x12}, 1500ms},
        {"dead", {0x04, 0x10}, {}, 0ms},
        // The second byte is lost: 04 04 asks for register 4 instead of 0x10.
        {"drop in byte 2", {0x04, 0x10, 0x04}, {0x00, 0x00}, 0ms},
        // WrBlock of four words to 0x1000: its header and three data bytes, then the reset.
        {"reset-at 10", {0x0C, 0x00, 0x10, 0x00, 0x00, 0x04, 0x00, 0x11, 0x11, 0x22}, {0xAC}, 0ms},
    };
    for (const Case& c : cases) {
        test::KyvSimProcess sim;
        std::string error, control = Scratch("control");
        ASSERT_TRUE(sim.Start({"--fault", c.fault, "--control", control}, error)) << error;
        ControlClient steer(control);
        ASSERT_TRUE(steer.Valid()) << c.fault;
        // Gives register 10 a known value, so an undisturbed read answers 34 12. It goes through
        // the socket, so the request below is still the first thing on the line.
        ASSERT_EQ(steer.Ask("set-io 10 1234"), "ok");
        RawClient client(sim.SlavePath());
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.Send(c.request));
        Bytes got = client.Read(c.expected.size(), ReplyWait);
        // Looks for a byte beyond the expected ones and joins it to the answer, so that a surplus
        // fails the comparison. For "dead", where zero bytes are expected, this wait is the whole
        // check.
        const Bytes more = client.Read(1, QuietWait);
        got.insert(got.end(), more.begin(), more.end());
        EXPECT_EQ(got, c.expected) << c.fault;
        if (c.earliest > 0ms) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, c.earliest) << c.fault;
        }
        if (std::string(c.fault).rfind("reset-at", 0) == 0) {
            // Two of the data bytes already made up a full word, 1111, yet it is not in memory: a
            // block cut off by the reset leaves none of its words behind.
            EXPECT_EQ(steer.Ask("dump mem 1000 4"), "FFFF FFFF FFFF FFFF");
        }
    }
}

TEST(KyvSimProgram, ControlSocketSetsDumpsResetsAndQuits) {
    test::KyvSimProcess sim;
    std::string error, control = Scratch("control");
    ASSERT_TRUE(sim.Start({"--chip", "QORC231", "--control", control}, error)) << error;
    ControlClient steer(control);
    ASSERT_TRUE(steer.Valid());
    EXPECT_EQ(steer.Ask("set-mem 20000 1111 2222"), "ok");
    EXPECT_EQ(steer.Ask("set-iram 3E0 ABCDEF"), "ok");
    EXPECT_EQ(steer.Ask("set-fuse 8 7F7F"), "ok");
    // Starts one word below the words just set, so the dump runs across the 10000-word boundary at
    // 20000 and shows that the neighbour was left alone.
    EXPECT_EQ(steer.Ask("dump mem 1FFFF 3"), "FFFF 1111 2222");
    EXPECT_EQ(steer.Ask("dump iram 3E0"), "ABCDEF");
    EXPECT_EQ(steer.Ask("dump fuse 8"), "7F7F");
    // For refused commands only the "error:" prefix is checked, so the rest of the message may
    // change freely.
    EXPECT_EQ(steer.Ask("set-io 300 1").rfind("error:", 0), 0u);
    EXPECT_EQ(steer.Ask("fault explode").rfind("error:", 0), 0u);
    EXPECT_EQ(steer.Ask("launch").rfind("error:", 0), 0u);

    RawClient client(sim.SlavePath());
    // 0F 08 is a whole fuse read. The 05 after it opens an I/O write whose other bytes never come,
    // so the AC read further down can only stem from the reset.
    ASSERT_TRUE(client.Send({0x0F, 0x08, 0x05}));
    EXPECT_EQ(client.Read(2, ReplyWait), (Bytes{0x7F, 0x7F}));
    EXPECT_EQ(steer.Ask("reset"), "ok");
    EXPECT_EQ(client.Read(1, ReplyWait), Bytes{0xAC});
    EXPECT_EQ(steer.Ask("quit"), "ok");
    // Waits for the process to end by itself after "quit", instead of stopping it.
    EXPECT_EQ(sim.Wait(static_cast<int>(ReplyWait.count())), 0);
    EXPECT_FALSE(std::filesystem::exists(control));
}

TEST(KyvSimProgram, PacesRepliesToTheBaudRateTheHostSet) {
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--line-rate", "auto"}, error)) << error;
    RawClient client(sim.SlavePath(), B9600);
    // 480 words: 960 bytes of 10 bits at 9600 baud. The reply is timed from the request's own
    // arrival: the 7 bytes of the request take 7 ms on the line before the answer can start.
    auto start = std::chrono::steady_clock::now();
    // 01E0 is 480 words. The clock already runs here, so the time measured includes the request's
    // own 7 bytes.
    ASSERT_TRUE(client.Send({0x0B, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x01}));
    EXPECT_EQ(client.Read(960, 30s).size(), 960u);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Pacing may never beat the line; a loaded machine may only make it slower, so only the
    // lower bound is the simulator's to keep.
    EXPECT_GE(took, 0.95) << "seconds";
}

TEST(KyvSimProgram, StartsFromAScenarioFile) {
    std::string path = Scratch("scenario.ini");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // kyvsim opens it.
    std::ofstream(path) << "; a QORC board with a program loaded\n"
                           "[target]\nchip=QORC242\nlatency=1\n"
                           "[memory]\n0200=1234 5678\n[io]\n10=00AB\n[iram]\n3E0=123456\n[fuse]\n8=7F7F\n";
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--scenario", path}, error)) << error;
    RawClient client(sim.SlavePath());
    // Four requests in one write, one for each section of the file: two words from 0200, I/O
    // register 10, iram 3E0 and fuse 8. Their replies come in the same order, 4 + 2 + 3 + 2 = 11
    // bytes.
    ASSERT_TRUE(client.Send({0x0B, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04, 0x10, 0x00, 0xE0, 0x83, 0x0F, 0x08}));
    EXPECT_EQ(client.Read(11, ReplyWait), (Bytes{0x34, 0x12, 0x78, 0x56, 0xAB, 0x00, 0x56, 0x34, 0x12, 0x7F, 0x7F}));

    // The command line wins over the file.
    test::KyvSimProcess other;
    ASSERT_TRUE(other.Start({"--scenario", path, "--chip", "QORB621"}, error)) << error;
    RawClient toOther(other.SlavePath());
    // This chip reads iram with a one-byte address and answers two bytes, where QORC242 took two
    // address bytes and answered three. An answer to this short request thus proves which chip is
    // running.
    ASSERT_TRUE(toOther.Send({0x00, 0x10}));
    EXPECT_EQ(toOther.Read(2, ReplyWait), (Bytes{0x00, 0x00}));

    for (const char* bad : {"[target]\nchip=QORC242\nspeed=fast\n", "[memory]\n0200=XYZ\n", "[ports]\na=b\n"}) {
        // Opening the file again empties it, so each bad text stands alone in it.
        std::ofstream(path) << bad;
        test::KyvSimProcess refused;
        EXPECT_FALSE(refused.Start({"--scenario", path}, error)) << bad;
    }
}

} // namespace
} // namespace qor

/*
 * Runs the simulated target as a process: it reads the command line and an optional scenario,
 * builds and prepares the simulator, opens a pseudo-terminal and then serves everything from one
 * ppoll loop. Host bytes go from the terminal into the simulator, due replies go through lineOut
 * back to the terminal, and control clients send text lines that are answered in between. All
 * times are milliseconds since one common start. The terminal's name is printed only when the
 * control socket and signal handling are ready, so a test may connect as soon as it reads that
 * line.
 */
#include "tests/support/kyvsim/KyvSimLoop.h"

#include "debug/link/MonitorProtocol.h"

#include "tests/support/kyvsim/KyvSim.h"
#include "tests/support/kyvsim/KyvSimControl.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"
#include "tests/support/kyvsim/KyvSimScenario.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace qor::kyvsim {
namespace {

// Goes to stdout for --help and to stderr after a usage error.
const char Usage[] = "usage: kyvsim [--chip NAME] [--transcript FILE] [--control PATH] [--line-rate auto|off]\n"
                     "              [--latency MS] [--scenario FILE] [--fault FAULT]... [--cache WAYS,TAGBASE,LIMIT]\n"
                     "              [--rx-buffer BYTES] [--step-limit N]\n"
                     "A simulated target for tests: prints \"pty <slave path>\" and answers the monitor protocol on\n"
                     "that pseudo-terminal. --line-rate auto paces bytes to the baud rate the host set; --fault\n"
                     "arms a fault as the control command \"fault FAULT\" does; --cache gives a QORCxxx chip the\n"
                     "code cache its host set up (tag base and cached limit in hex) and reports stale lines on GO/GR.\n"
                     "The monitor keeps what the host sends while it answers in a receive buffer of BYTES (256 by\n"
                     "default); a byte that finds it full is lost. It reads nothing while the core runs (a QORCxxx\n"
                     "takes the stop request FF). A reset forgets what the host wrote to RAM, internal RAM and the\n"
                     "I/O registers: the memories hold again what they held at start-up (a scenario's preloads).\n"
                     "A program runs until a trap word, a breakpoint or the stop request however long it takes;\n"
                     "--step-limit stops each run after N instructions (decimal) with the stop reply, and the\n"
                     "control command \"core\" tells it. A host that stops reading loses nothing: what is due\n"
                     "waits until the host reads again.\n"
                     "\n"
                     "Start-up personality:\n"
                     "  --board legacy|usb2|adapter|usb3|cboard  the debug-interface board in front of the chip\n"
                     "  --board-status HEX     status bits of the board's identification answer\n"
                     "  --refuse-baud          the fast baud rate is never taken up\n"
                     "  --silent               the monitor never announces itself after a reset\n"
                     "  --secured BYTE         a read-protected QORCxxx: sends BYTE (84 to 90, decimal) instead of\n"
                     "                         the acknowledge until unlocked or erased\n"
                     "  --unlock-reply HEX|none  the answer to the unlock request (default AC)\n"
                     "  --setup-reply HEX|none   each byte a program the host started (the cache set-up program, a\n"
                     "                         flash driver) reports through the monitor's send routine is\n"
                     "                         replaced by HEX on the line, or lost (none)\n"
                     "  --banks N              64K-word banks of external memory below 0x083F0000 that keep words\n"
                     "  --sdram-never-ready    the SDRAM never reports ready\n"
                     "  --stuck-iram HEX       that internal-RAM word keeps its value whatever is written\n";

// Taken only when neither the command line nor the scenario names a chip.
constexpr const char* DefaultChip = "QORB621";
// How long a paced byte may wait for the ones after it to go out with it.
constexpr double WriteBatchMs = 1.0;
// Bytes for the host kept while it does not read. Beyond them the simulated target waits as a
// chip's transmitter does: nothing more falls due and a running program's slices wait.
constexpr size_t LineBacklogLimit = 64 * 1024;

// Empty or unset where the command line said nothing, so a scenario file can fill it.
struct Options {
    std::string chip;
    std::string transcript;
    std::string control;
    std::string scenario;
    // Optional rather than a plain bool, so that an explicit "--line-rate off" can overrule a
    // scenario that asks for pacing.
    std::optional<bool> pace;
    std::optional<double> latency;
    size_t receiveBuffer = monitor::MonitorReceiveBytes;
    std::vector<std::string> faults;
    std::string cache;
    KyvSimBoardOptions board;
    // Start-up personality, applied to the chip.
    bool silent = false;
    // 0 means not protected; the option itself accepts only 84 to 90.
    int secured = 0;
    int unlockReply = 0xAC;
    int setupReply = KyvSimChip::SentAsIs;
    // -1 marks the option as not given, since 0 banks is a valid request. stuckIram uses -1 the
    // same way because address 0 is valid.
    int banks = -1;
    bool sdramNeverReady = false;
    int stuckIram = -1;
    uint64_t stepLimit = 0;
};

// A number in `base`, or -1 for "none" where that is allowed; false when it cannot be read or
// lies outside 0 to `limit`.
bool Number(const std::string& text, int base, int limit, bool noneAllowed, int& value) {
    // "none" becomes -1, which no parsed number can be, so the caller can tell it from a byte
    // value of 0.
    if (noneAllowed && text == "none") {
        value = -1;
        return true;
    }
    uint32_t number = 0;
    // `value` is left untouched on failure. The limit is compared as unsigned and therefore must
    // not be negative.
    if (!ParseWholeWord(text, base, number) || number > static_cast<uint32_t>(limit))
        return false;
    value = static_cast<int>(number);
    return true;
}

// Returns the exit status for a bad command line, so callers can write "return UsageError(...)".
int UsageError(const std::string& text) {
    std::fprintf(stderr, "kyvsim: %s\n%s", text.c_str(), Usage);
    return 2;
}

// A steady clock keeps due times in order even when the system time is changed during a test.
double NowMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The baud rate the host set on its side and the bits of one character on the line: start bit,
// data bits, parity and stop bits. Baud 0 when it cannot be told.
unsigned HostBaud(int master, unsigned& bits) {
    // On Linux the master side reports the settings of the slave, which is how the host's choice
    // can be seen from here.
    termios state{};
    // Set before the call that may fail, so the caller has a usable character length in either
    // case.
    bits = 10;
    if (tcgetattr(master, &state) != 0)
        return 0;
    static const struct {
        speed_t speed;
        unsigned baud;
    } speeds[] = {{B1200, 1200},     {B2400, 2400},     {B4800, 4800},    {B9600, 9600},
                  {B19200, 19200},   {B38400, 38400},   {B57600, 57600},  {B115200, 115200},
                  {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    unsigned baud = 0;
    for (const auto& entry : speeds) {
        // A speed outside the table leaves the baud at 0, which the caller takes as a line without
        // pacing.
        if (entry.speed == cfgetospeed(&state))
            baud = entry.baud;
    }
    bits = 10 + ((state.c_cflag & (PARENB | CSTOPB)) ? 1 : 0);
    return baud;
}

// Writes what the line takes now and keeps the rest; false on an error other than a full line.
bool WriteSomeTo(int fd, std::vector<uint8_t>& pending) {
    while (!pending.empty()) {
        const ssize_t wrote = write(fd, pending.data(), pending.size());
        if (wrote > 0) {
            pending.erase(pending.begin(), pending.begin() + wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        // A full line is no error: the rest stays in `pending` for a later pass.
        return wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// Used for control answers, which must go out whole. When the descriptor has no room it waits up
// to 5 seconds and tries again; a false return makes the caller drop the client.
bool WriteAllTo(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN) {
            pollfd entry{fd, POLLOUT, 0};
            if (poll(&entry, 1, 5000) > 0)
                continue;
        }
        return false;
    }
    return true;
}

// Returns the listening descriptor, or -1 after printing the reason.
int ListenOn(const std::string& path) {
    sockaddr_un address{};
    // Equal length is refused too, because the copy below includes the terminating zero.
    if (path.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "kyvsim: control path too long: %s\n", path.c_str());
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct stat info {};
    // A socket left by an earlier run would make bind fail. lstat and the type check keep this
    // from removing an ordinary file or following a symbolic link.
    if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        unlink(path.c_str());
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        std::fprintf(stderr, "kyvsim: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

// One control connection. `line` holds text received so far without its newline, as a command may
// arrive in pieces.
struct Client {
    int fd;
    std::string line;
};

} // namespace

// Returns 0 after a normal end, 1 when a system resource fails and 2 for a bad command line or
// scenario. The order of the set-up matters: options, scenario, chip, simulator, preloads and
// faults, then the terminal.
int RunKyvSim(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the following argument and advances the loop's own index, so that argument is not
        // read again as an option. False when the option is the last word.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--chip") {
            if (!value(options.chip))
                return UsageError("--chip needs a name");
        } else if (arg == "--transcript") {
            if (!value(options.transcript))
                return UsageError("--transcript needs a file");
        } else if (arg == "--control") {
            if (!value(options.control))
                return UsageError("--control needs a path");
        } else if (arg == "--line-rate") {
            if (!value(text) || (text != "auto" && text != "off"))
                return UsageError("--line-rate is auto or off");
            options.pace = text == "auto";
        } else if (arg == "--scenario") {
            if (!value(options.scenario))
                return UsageError("--scenario needs a file");
        } else if (arg == "--latency") {
            char* end = nullptr;
            double ms = 0;
            // The comma runs strtod first and then tests that it stopped at the end of the text,
            // so "1.5" is accepted and "1.5ms" is not.
            if (!value(text) || (ms = std::strtod(text.c_str(), &end), *end != 0) || ms < 0)
                return UsageError("--latency needs milliseconds");
            options.latency = ms;
        } else if (arg == "--rx-buffer") {
            int bytes = 0;
            if (!value(text) || !Number(text, 10, 1 << 20, false, bytes) || bytes < 1)
                return UsageError("--rx-buffer needs a byte count from 1 on");
            options.receiveBuffer = static_cast<size_t>(bytes);
        } else if (arg == "--cache") {
            if (!value(options.cache))
                return UsageError("--cache needs WAYS,TAGBASE,LIMIT");
        } else if (arg == "--board") {
            if (!value(text) || !ParseBoardKind(text, options.board.kind))
                return UsageError("--board is legacy, usb2, adapter, usb3 or cboard");
        } else if (arg == "--board-status") {
            if (!value(text) || !Number(text, 16, 0xFF, false, options.board.status))
                return UsageError("--board-status needs a hex byte");
        } else if (arg == "--refuse-baud") {
            options.board.refuseBaud = true;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--secured") {
            // Number checks only the range from 0 to 90, so the lower bound is tested separately.
            if (!value(text) || !Number(text, 10, 90, false, options.secured) || options.secured < 84)
                return UsageError("--secured needs a byte from 84 to 90");
        } else if (arg == "--unlock-reply") {
            if (!value(text) || !Number(text, 16, 0xFF, true, options.unlockReply))
                return UsageError("--unlock-reply needs a hex byte or none");
        } else if (arg == "--setup-reply") {
            if (!value(text) || !Number(text, 16, 0xFF, true, options.setupReply))
                return UsageError("--setup-reply needs a hex byte or none");
        } else if (arg == "--banks") {
            if (!value(text) || !Number(text, 10, 16, false, options.banks))
                return UsageError("--banks needs a count from 0 to 16");
        } else if (arg == "--sdram-never-ready") {
            options.sdramNeverReady = true;
        } else if (arg == "--stuck-iram") {
            if (!value(text) || !Number(text, 16, 0xFFFF, false, options.stuckIram))
                return UsageError("--stuck-iram needs a hex address");
        } else if (arg == "--step-limit") {
            char* end = nullptr;
            // A minus sign is refused beforehand because strtoull accepts it and would turn -1
            // into a huge count.
            if (!value(text) || text.empty() || text[0] == '-' ||
                (options.stepLimit = std::strtoull(text.c_str(), &end, 10), *end != 0))
                return UsageError("--step-limit needs an instruction count");
        } else if (arg == "--fault") {
            if (!value(text))
                return UsageError("--fault needs a fault");
            // Kept as text for now; a fault can be armed only once the simulator exists.
            options.faults.push_back(text);
        } else {
            return UsageError("unknown argument " + arg);
        }
    }
    KyvSimScenario scenario;
    std::string error;
    // Loaded after the whole command line is read, so the position of --scenario does not matter
    // and its values fill only what was left unsaid.
    if (!options.scenario.empty() && !LoadScenario(options.scenario, scenario, error)) {
        std::fprintf(stderr, "kyvsim: %s\n", error.c_str());
        return 2;
    }
    std::string chipName = !options.chip.empty() ? options.chip : scenario.chip.value_or(DefaultChip);
    const KyvSimChip* known = FindChip(chipName);
    if (!known)
        return UsageError("unknown chip " + chipName);
    // A copy, because the entry from the chip list is shared and constant while the options below
    // change it.
    KyvSimChip chip = *known;
    chip.wordFlash = scenario.wordFlash.value_or(chip.wordFlash);
    std::string cache = !options.cache.empty() ? options.cache : scenario.cache.value_or("");
    // Checked after merging, so a cache layout from the scenario must also be on a qorc chip and
    // readable.
    if (!cache.empty() && (!chip.qorc || !ParseCacheLayout(cache, chip.cache)))
        return UsageError("--cache is WAYS,TAGBASE,LIMIT (ways 1 to 4, hex addresses) on a QORCxxx chip");
    bool pace = options.pace.value_or(scenario.pace.value_or(false));
    if (options.secured != 0 && !chip.qorc)
        return UsageError("--secured is for a QORCxxx chip");
    chip.silent = options.silent;
    chip.secured = static_cast<uint8_t>(options.secured);
    chip.unlockReply = options.unlockReply;
    chip.sentByte = options.setupReply;
    chip.banks = options.banks;
    chip.sdramNeverReady = options.sdramNeverReady;
    chip.stuckIram = options.stuckIram;

    // Everything that shapes the chip is set by now, because the simulator is built from it here.
    KyvSim sim(chip, options.board);
    sim.SetLatency(options.latency.value_or(scenario.latency.value_or(0)));
    sim.SetReceiveBuffer(options.receiveBuffer);
    sim.Core().SetStepLimit(options.stepLimit);
    auto start = std::chrono::steady_clock::now();
    // Preloads come first, then the scenario's faults, then those of the command line. All of them
    // pass through HandleControl as text, so start-up and the control socket accept the same
    // commands.
    std::vector<std::string> setUp = scenario.preloads;
    for (const std::string& fault : scenario.faults)
        setUp.push_back("fault " + fault);
    for (const std::string& fault : options.faults)
        setUp.push_back("fault " + fault);
    for (const std::string& command : setUp) {
        bool quit = false;
        std::string answer = HandleControl(sim, command, 0, quit);
        // Any other answer is the reason for a refusal, and start-up ends with it and the command
        // that caused it.
        if (answer != "ok")
            return UsageError(answer + " (" + command + ")");
    }
    // Must follow the preloads: what the memories hold at this moment is what a later reset brings
    // back.
    sim.KeepAsPowerOn();

    std::FILE* transcript = nullptr;
    if (!options.transcript.empty()) {
        transcript = std::fopen(options.transcript.c_str(), "w");
        if (!transcript) {
            std::fprintf(stderr, "kyvsim: cannot create %s: %s\n", options.transcript.c_str(), std::strerror(errno));
            return 1;
        }
        // Each line is flushed at once so that a test can read the transcript while the simulator
        // runs. A failed write is reported and the run goes on.
        sim.SetTranscript([transcript, &options](const std::string& line) {
            if (std::fprintf(transcript, "%s\n", line.c_str()) < 0 || std::fflush(transcript) != 0)
                std::fprintf(stderr, "kyvsim: cannot write %s\n", options.transcript.c_str());
        });
    }

    int master = -1, slave = -1;
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "kyvsim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // The slave stays open here too, so the line lives while a host closes and opens it again.
    termios state{};
    // Raw mode stops the terminal from echoing, translating or line-buffering, any of which would
    // alter a binary protocol. It is set before the name is printed, so a host finds it in place.
    if (tcgetattr(slave, &state) == 0) {
        cfmakeraw(&state);
        tcsetattr(slave, TCSANOW, &state);
    }
    // With a non-blocking master, a host that stops reading leaves bytes in lineOut instead of
    // stalling the control clients.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    int listener = options.control.empty() ? -1 : ListenOn(options.control);
    if (!options.control.empty() && listener < 0)
        return 1;
    // SIGTERM and SIGINT end the loop like "quit", so the control socket is removed.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    int signals = -1;
    // The signals have to be blocked before they can be read from a descriptor; otherwise their
    // default action would end the process at once.
    if (sigprocmask(SIG_BLOCK, &endSignals, nullptr) != 0 || (signals = signalfd(-1, &endSignals, SFD_CLOEXEC)) < 0) {
        std::fprintf(stderr, "kyvsim: cannot watch for signals: %s\n", std::strerror(errno));
        return 1;
    }
    // Flushed because stdout is often a pipe here, where the line would otherwise stay in the
    // buffer while the test waits for it.
    if (std::printf("pty %s\n", name) < 0 || std::fflush(stdout) != 0)
        return 1;

    std::vector<Client> clients;
    // Bytes due to the host that the line has not taken yet (a host that does not read).
    std::vector<uint8_t> lineOut;
    bool quit = false;
    while (!quit) {
        const bool backlogged = lineOut.size() >= LineBacklogLimit;
        // POLLOUT is asked for only when bytes are waiting. An idle line is nearly always
        // writable, so asking every time would turn the wait into a busy loop.
        const short lineEvents = static_cast<short>(POLLIN | (lineOut.empty() ? 0 : POLLOUT));
        // The order is fixed and the code below depends on it: terminal, signals, the listener if
        // there is one, then the clients in the order of `clients`.
        std::vector<pollfd> entries = {{master, lineEvents, 0}, {signals, POLLIN, 0}};
        if (listener >= 0)
            entries.push_back({listener, POLLIN, 0});
        for (const Client& client : clients)
            entries.push_back({client.fd, POLLIN, 0});
        // Woken to the microsecond when the last byte of a batch is due: a reply a millisecond late
        // would cost a paced line at 921600 baud a quarter of its rate, and a wake-up per byte would
        // cost the machine more than the line.
        timespec wait{};
        // A null timeout waits for an event without limit, which is right when nothing is due or
        // when the backlog lets nothing more fall due.
        timespec* timeout = nullptr;
        if (sim.NextDue() >= 0 && !backlogged) {
            // A due time already past gives 0, not a negative wait. 1500.25 ms is split into 1
            // second and 500250000 nanoseconds.
            double ms = std::max(0.0, sim.BatchDue(WriteBatchMs) - NowMs(start));
            wait.tv_sec = static_cast<time_t>(ms / 1000);
            wait.tv_nsec = static_cast<long>(std::fmod(ms, 1000.0) * 1e6);
            timeout = &wait;
        }
        // A running program only looks at the line between its slices.
        if (sim.Executing() && !backlogged) {
            // A zero wait only polls the descriptors, so the program goes on with its next slice
            // in this same pass.
            wait = {};
            timeout = &wait;
        }
        // After an interrupted wait the revents are still 0, so no descriptor is served, but due
        // bytes are still sent.
        if (ppoll(entries.data(), entries.size(), timeout, nullptr) < 0 && errno != EINTR) {
            std::fprintf(stderr, "kyvsim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        if (entries[0].revents & POLLIN) {
            uint8_t block[4096];
            ssize_t got = read(master, block, sizeof block);
            if (got > 0) {
                unsigned bits = 10;
                // Asked again for each block, since the host may change its speed at any time
                // without a notice on this side.
                sim.SetHostBaud(HostBaud(master, bits));
                // Paced at the speed of the target's side of the board where it has its own.
                unsigned baud = sim.LineBaud() != 0 ? sim.LineBaud() : HostBaud(master, bits);
                // Milliseconds per character: 10 bits at 9600 baud take 1000 * 10 / 9600, about
                // 1.04 ms. 0 turns pacing off, also when the baud is unknown.
                sim.SetByteTime(pace && baud != 0 ? 1000.0 * bits / baud : 0);
                // One arrival time serves the whole block, as its bytes were read together.
                double now = NowMs(start);
                for (ssize_t i = 0; i < got; ++i)
                    sim.Receive(block[i], now);
            }
        }
        // The signal itself is not read, because the loop ends after this pass anyway.
        if (entries[1].revents & POLLIN)
            quit = true;
        size_t at = 2;
        // The index moves past the listener's entry only when that entry exists, so it points at
        // the first client either way. A client accepted here has no poll entry yet and is served
        // from the next pass on.
        if (listener >= 0 && (entries[at++].revents & POLLIN)) {
            int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                clients.push_back({fd, {}});
        }
        // Two indexes are needed: `at` walks the poll entries, which keep their places, while `c`
        // stays put after an erase because the next client has moved into its slot.
        for (size_t c = 0; at < entries.size(); ++at) {
            Client& client = clients[c];
            bool closed = false;
            // A hang-up is also handled by reading, so text sent just before it is still
            // processed; the end then shows as a read of 0 bytes.
            if (entries[at].revents & (POLLIN | POLLHUP)) {
                char buffer[1024];
                ssize_t got = read(client.fd, buffer, sizeof buffer);
                closed = got <= 0;
                if (got > 0)
                    client.line.append(buffer, static_cast<size_t>(got));
                size_t end;
                // One read may bring several commands, each answered with its own line. After
                // "quit" the remaining ones are left unanswered.
                while (!quit && (end = client.line.find('\n')) != std::string::npos) {
                    std::string answer = HandleControl(sim, client.line.substr(0, end), NowMs(start), quit) + "\n";
                    client.line.erase(0, end + 1);
                    if (!WriteAllTo(client.fd, std::vector<uint8_t>(answer.begin(), answer.end())))
                        closed = true;
                }
            }
            if (closed) {
                close(client.fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(c));
            } else {
                ++c;
            }
        }
        if (lineOut.size() < LineBacklogLimit) {
            // The slice runs before due bytes are collected, so output of the program that is
            // already due leaves in the same pass.
            if (sim.Executing())
                sim.Tick(NowMs(start));
            // Bytes leave the simulator here for good, and lineOut must keep them until the line
            // accepts them. One call may carry lineOut beyond the limit, which only stops the next
            // one.
            const std::vector<uint8_t> due = sim.TakeDue(NowMs(start));
            lineOut.insert(lineOut.end(), due.begin(), due.end());
        }
        // Tried on every pass without waiting for POLLOUT, so a fresh reply need not wait for
        // another round of the loop.
        if (!WriteSomeTo(master, lineOut)) {
            std::fprintf(stderr, "kyvsim: cannot write to the line: %s\n", std::strerror(errno));
            return 1;
        }
    }
    for (const Client& client : clients)
        close(client.fd);
    if (listener >= 0) {
        close(listener);
        // Closing a Unix socket leaves its path in the file system, so it is removed separately.
        unlink(options.control.c_str());
    }
    // Closing can still report a write error, and an incomplete transcript must not end with
    // status 0.
    if (transcript && std::fclose(transcript) != 0)
        return 1;
    close(signals);
    close(master);
    close(slave);
    return 0;
}

} // namespace qor::kyvsim

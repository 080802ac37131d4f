/*
 * Joins a kyvsim process and an MSComm through a COM port and reads back the text files the two
 * leave in folder_. StartTarget must come first, as it creates control_ and link_; Start calls it,
 * then opens the port and fills in the session itself. Transcript and Capture read their files
 * anew on each call, so a later call can return more. The destructor also copes with a start that
 * failed halfway.
 */
#include "tests/debug/support/LinkOnKyvSim.h"

#include "tests/support/ScratchFolder.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qor::test {

// A line is a stamp, a direction and hex bytes: "0.5 H 05 10" adds 05 10 to hostBytes and one
// entry to hostWrites. If the file cannot be opened, `contents` is untouched; on a bad line it
// keeps what was read before it.
bool ReadLinkCapture(const std::string& path, LinkCaptureContents& contents, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the capture";
        return false;
    }
    contents = {};
    std::string header;
    // The first line is dropped unchecked, so an empty file gives empty contents and true.
    std::getline(in, header);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("; ", 0) == 0) {
            contents.notes.push_back(line.substr(2));
            continue;
        }
        std::istringstream words(line);
        std::string stamp, direction, byte;
        words >> stamp >> direction;
        if (direction != "H" && direction != "T") {
            error = path + ": cannot read '" + line + "'";
            return false;
        }
        std::vector<uint8_t> bytes;
        while (words >> byte) {
            unsigned value = 0;
            // Counted but put in neither stream, so a host line holding nothing but "--" still
            // adds an empty entry to hostWrites.
            if (byte == "--") {
                ++contents.withheldBytes;
                continue;
            }
            auto [end, ec] = std::from_chars(byte.data(), byte.data() + byte.size(), value, 16);
            // from_chars stops quietly at the first character that is not hex, so the end pointer
            // must be checked: "0G" fails there, while "1FF" parses whole and fails the range
            // test.
            if (ec != std::errc() || end != byte.data() + byte.size() || value > 0xFF) {
                error = path + ": not a byte: '" + byte + "'";
                return false;
            }
            bytes.push_back(static_cast<uint8_t>(value));
        }
        auto& stream = direction == "H" ? contents.hostBytes : contents.targetBytes;
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        if (direction == "H")
            contents.hostWrites.push_back(bytes);
    }
    return true;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        // High digit first: 0x5A gives "5", then "A".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The clock is kept by reference, not copied; realClock_ is a member, so the default lives as long
// as this object.
LinkOnKyvSim::LinkOnKyvSim(const ClockIf* clock) : clock_(clock ? *clock : realClock_) {}

// The port is closed while the simulator still runs, then the process is stopped. unsetenv acts on
// the whole test process and the port number is a constant, so two of these objects alive at once
// would share the variable.
LinkOnKyvSim::~LinkOnKyvSim() {
    if (link_)
        link_->Transport().OpenPort(false, true);
    sim_.Stop();
    unsetenv(("QOR_COMPORT_" + std::to_string(PortNumber)).c_str());
    if (!socketFolder_.empty()) {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(socketFolder_, ignored);
    }
}

bool LinkOnKyvSim::Start(const std::vector<std::string>& arguments, const TargetLinkTraits& traits, std::string& error,
                         const std::string& settings) {
    if (!StartTarget(arguments, error))
        return false;
    SerialTransport& transport = link_->Transport();
    transport.SetPortNumber(PortNumber);
    if (!transport.ApplySettings(settings) || !transport.OpenPort(true, true)) {
        error = "cannot open the link: " + transport.LastError();
        return false;
    }
    // The session is marked linked by assignment, with no exchange with the target here; a test of
    // the link's own start-up uses StartTarget instead.
    LinkSession& session = link_->Session();
    session.SetComIf(&comIf_);
    session.traits = traits;
    session.interfaceKind = LinkCodes::InterfaceLegacySerial;
    session.linked = true;
    return true;
}

bool LinkOnKyvSim::StartTarget(const std::vector<std::string>& arguments, std::string& error) {
    folder_ = ScratchFolder();
    // A socket path must be short (108 bytes); the scratch folders of CTest runs are deep.
    char socketFolder[] = "/tmp/qor-kyvsim-XXXXXX";
    // mkdtemp writes the real name over the X's, which is why the template is a writable array and
    // not a string literal.
    if (!mkdtemp(socketFolder)) {
        error = "cannot make a folder for the control socket";
        return false;
    }
    socketFolder_ = socketFolder;
    const std::string control = socketFolder_ + "/control";
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--transcript", folder_ + "transcript.txt", "--control", control});
    if (!sim_.Start(all, error))
        return false;
    control_ = std::make_unique<KyvSimControlClient>(control);
    if (!control_->Valid()) {
        error = "cannot reach the control socket of kyvsim";
        return false;
    }
    sim_.UseAsComPort(PortNumber);
    link_ = std::make_unique<MSComm>(opener_, prompt_, clock_);
    // Set before anything opens the port, so that the first bytes of a start-up are captured too.
    link_->Transport().SetCapturePath(folder_ + "capture.txt");
    return true;
}

std::vector<std::string> LinkOnKyvSim::Transcript() const {
    std::ifstream in(folder_ + "transcript.txt");
    std::vector<std::string> lines;
    // Drops the time up to the first space: "12 RdIo r=10" becomes "RdIo r=10". In a line without
    // a space, find gives npos, npos + 1 wraps to 0 and the whole line is kept.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
}

// The result and the error text are dropped: a missing file gives empty contents, an unreadable
// line ends the list at the lines before it.
LinkCaptureContents LinkOnKyvSim::Capture() const {
    LinkCaptureContents contents;
    std::string error;
    ReadLinkCapture(folder_ + "capture.txt", contents, error);
    return contents;
}

} // namespace qor::test

// A link under test against the simulated target program: kyvsim runs on a pseudo-terminal with
// its transcript and control socket in the test's scratch folder, and an MSComm reaches it as a
// COM port, recording every byte in its capture. Tests read back what crossed the line in both
// directions (the capture) and what the target made of it (the transcript).
#pragma once
#include "debug/link/MSComm.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/RecordingComIf.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/kyvsim/KyvSimControlClient.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

// The capture file read back: the bytes of each direction in order, the host's writes one by
// one, and the link's own remarks.
struct LinkCaptureContents {
    std::vector<uint8_t> hostBytes;
    std::vector<uint8_t> targetBytes;
    std::vector<std::vector<uint8_t>> hostWrites;
    std::vector<std::string> notes;
    size_t withheldBytes = 0;
};

// False with the reason when the file cannot be read or holds a line of another form.
bool ReadLinkCapture(const std::string& path, LinkCaptureContents& contents, std::string& error);

// "05 10 34 12" from bytes, for readable failures.
std::string HexBytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

class LinkOnKyvSim {
public:
    static constexpr unsigned PortNumber = 11;

    // `clock` must outlive this object; the default is the real one.
    explicit LinkOnKyvSim(const ClockIf* clock = nullptr);
    ~LinkOnKyvSim();

    // Starts kyvsim with `arguments` (plus its transcript and control socket), opens the link on
    // it with `settings` and marks the target linked with `traits`.
    bool Start(const std::vector<std::string>& arguments, const TargetLinkTraits& traits, std::string& error,
               const std::string& settings = "115200,N,8,1");

    // Starts kyvsim and makes the link without opening it, for the link's own start-up to open
    // it as port PortNumber.
    bool StartTarget(const std::vector<std::string>& arguments, std::string& error);

    MSComm& Link() { return *link_; }
    ScriptedPrompt& Prompt() { return prompt_; }
    RecordingComIf& ComIf() { return comIf_; }
    KyvSimControlClient& Control() { return *control_; }
    KyvSimProcess& Process() { return sim_; }

    // What the target decoded, one line per command without the time ("RdIo r=10 -> 34 12").
    // Commands that get no reply are in it once kyvsim has read them: see Settle().
    std::vector<std::string> Transcript() const;
    // Returns once kyvsim has read what the link sent so far: it reads the line before its
    // control socket, so one control round trip is enough.
    void Settle() { control_->Ask("dump io 0"); }
    // The capture as far as it was written.
    LinkCaptureContents Capture() const;

private:
    ComPortOpener opener_{nullptr};
    ScriptedPrompt prompt_;
    RecordingComIf comIf_;
    MonotonicClock realClock_;
    const ClockIf& clock_;
    KyvSimProcess sim_;
    std::unique_ptr<KyvSimControlClient> control_;
    std::unique_ptr<MSComm> link_;
    std::string folder_;
    std::string socketFolder_;
};

} // namespace qor::test

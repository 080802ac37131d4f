// Reading what the monitor sends while the Kyv core runs. The running program's trace bytes
// and the monitor's stop signal share the line: 0xAA is an escape, AA 55 says the core stopped,
// AA AA stands for one trace byte 0xAA. A stop signal may be split by the end of a burst, so an
// escape seen last waits a short grace for its second byte before the look ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qor {

class ClockIf;

// Where the received bytes come from: the link's ring, or a script in tests.
class BreakByteSourceIf {
public:
    virtual ~BreakByteSourceIf() = default;
    // Bytes waiting, without waiting for more.
    virtual size_t Available() = 0;
    // The next waiting byte and the millisecond it arrived; false when none could be taken.
    virtual bool Take(uint8_t& byte, double& stamp) = 0;
    // Lets a little time pass while nothing has arrived.
    virtual void Idle() = 0;
};

class BreakStreamDecoder {
public:
    static constexpr uint8_t Escape = 0xAA;
    static constexpr uint8_t StopMark = 0x55;
    // How long an escape at the end of a burst waits for its second byte.
    static constexpr uint64_t EscapeGraceMs = 100;
    // How long a run that should stop soon (a step, a run to an address) is waited for.
    static constexpr uint64_t RunWaitMs = 30000;

    using TraceSink = std::function<void(uint8_t byte, double stamp)>;

    enum class Wait { Stopped, TimedOut, Aborted };

    BreakStreamDecoder(BreakByteSourceIf& source, const ClockIf& clock, TraceSink trace)
        : source_(source), clock_(clock), trace_(std::move(trace)) {}

    // Takes what has arrived: trace bytes go to the sink; true when the stop signal came (its
    // time in StopStamp()). False when the bytes ran out, or an escape was followed by a byte
    // that is neither 0x55 nor 0xAA.
    bool WaitKyvBreak();
    // WaitKyvBreak until the stop came, `waitMs` passed since the start, or `abort` (asked
    // between looks) answered true.
    Wait WaitKyvBreakOrAbort(const std::function<bool()>& abort, uint64_t waitMs = RunWaitMs);
    double StopStamp() const { return stopStamp_; }

private:
    BreakByteSourceIf& source_;
    const ClockIf& clock_;
    TraceSink trace_;
    double stopStamp_ = 0;
};

} // namespace qor

/*
 * Sorts the bytes arriving during a run into trace bytes and the stop signal. One look drains the
 * source; the outer wait repeats looks, idling between them, until a stop, the time limit or an
 * abort.
 */
#include "debug/session/BreakStreamDecoder.h"

#include "platform/MonotonicClock.h"

namespace qor {

bool BreakStreamDecoder::WaitKyvBreak() {
    bool escape = false;
    uint64_t escapeTime = clock_.NowMilliseconds();
    for (;;) {
        while (source_.Available() > 0) {
            uint8_t byte = 0;
            double stamp = 0;
            if (!source_.Take(byte, stamp))
                return false;
            if (escape) {
                escape = false;
                if (byte == StopMark) {
                    stopStamp_ = stamp;
                    return true;
                }
                // AA AA 55 therefore yields trace byte AA and then plain trace byte 55, not a
                // stop.
                if (byte != Escape)
                    return false;
                if (trace_)
                    trace_(Escape, stamp);
                continue;
            }
            if (byte == Escape) {
                escape = true;
                escapeTime = clock_.NowMilliseconds();
                continue;
            }
            if (trace_)
                trace_(byte, stamp);
        }
        if (!escape)
            return false;
        source_.Idle();
        // The escape state is local, so returning here forgets the pending escape.
        if (clock_.NowMilliseconds() - escapeTime >= EscapeGraceMs)
            return false;
    }
}

BreakStreamDecoder::Wait BreakStreamDecoder::WaitKyvBreakOrAbort(const std::function<bool()>& abort, uint64_t waitMs) {
    const uint64_t start = clock_.NowMilliseconds();
    for (;;) {
        // Looking first reports a stop that has already arrived even when waitMs is 0.
        if (WaitKyvBreak())
            return Wait::Stopped;
        if (clock_.NowMilliseconds() - start >= waitMs)
            return Wait::TimedOut;
        if (abort && abort())
            return Wait::Aborted;
        source_.Idle();
    }
}

} // namespace qor

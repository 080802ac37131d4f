// The break decoder over scripted bytes that arrive at given times of a manual clock: trace
// bytes, the escaped 0xAA, and a stop signal split by the end of a burst.
#include "debug/session/BreakStreamDecoder.h"
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

namespace qor {
namespace {

// Replays scripted bytes to the break decoder under a manual clock, so that a test fixes to the
// millisecond when each byte becomes readable. A byte can be taken once the clock reaches its
// time, and idling moves the clock on by one millisecond, so long waits run without real delay.
// The rig gathers the bytes passed on as trace, and the tests compare these with the wait's
// result, the stop's stamp and the time on the clock.
class ScriptedBytes : public BreakByteSourceIf {
public:
    explicit ScriptedBytes(ManualClock& clock) : clock_(clock) {}
    // Script bytes in rising time order: Take looks only at the front, so an early byte behind a
    // later one would be held up although Available counts it.
    void At(uint64_t time, std::vector<uint8_t> bytes) {
        for (uint8_t byte : bytes)
            script_.push_back({time, byte});
    }
    size_t Available() override {
        size_t count = 0;
        for (const auto& [time, byte] : script_)
            count += time <= clock_.NowMilliseconds() ? 1 : 0;
        return count;
    }
    bool Take(uint8_t& byte, double& stamp) override {
        if (script_.empty() || script_.front().first > clock_.NowMilliseconds())
            return false;
        byte = script_.front().second;
        stamp = static_cast<double>(script_.front().first);
        script_.pop_front();
        return true;
    }
    void Idle() override { clock_.Advance(1); }

private:
    ManualClock& clock_;
    std::deque<std::pair<uint64_t, uint8_t>> script_;
};

// The declaration order matters: bytes and decoder keep using the clock declared before them. The
// callback captures this, so a copied rig would still write to the first one's trace.
struct BreakStreamRig {
    ManualClock clock{1000};
    ScriptedBytes bytes{clock};
    std::vector<uint8_t> trace;
    BreakStreamDecoder decoder{bytes, clock, [this](uint8_t byte, double) { trace.push_back(byte); }};
};

TEST(BreakStream, TraceBytesPassAndTheStopSignalEndsTheWait) {
    BreakStreamRig rig;
    // AA AA comes out as one trace byte AA, and AA 55 is the stop. The 0x03 behind it is not
    // delivered by this call.
    rig.bytes.At(1000, {0x01, 0xAA, 0xAA, 0x02, 0xAA, 0x55, 0x03});
    EXPECT_TRUE(rig.decoder.WaitKyvBreak());
    EXPECT_EQ(rig.trace, (std::vector<uint8_t>{0x01, 0xAA, 0x02}));
    EXPECT_EQ(rig.decoder.StopStamp(), 1000.0);
}

TEST(BreakStream, AnEscapeAtTheEndOfABurstWaitsItsGrace) {
    // The second byte 99 ms after the escape still makes the stop.
    BreakStreamRig early;
    early.bytes.At(1000, {0x10, 0xAA});
    early.bytes.At(1099, {0x55});
    EXPECT_TRUE(early.decoder.WaitKyvBreak());
    EXPECT_EQ(early.trace, std::vector<uint8_t>{0x10});
    EXPECT_EQ(early.decoder.StopStamp(), 1099.0);

    // 100 ms without it: no stop, and the late 0x55 is a trace byte of the next look.
    BreakStreamRig late;
    late.bytes.At(1000, {0xAA});
    late.bytes.At(1100, {0x55});
    EXPECT_FALSE(late.decoder.WaitKyvBreak());
    EXPECT_EQ(late.clock.NowMilliseconds(), 1100u);
    EXPECT_FALSE(late.decoder.WaitKyvBreak());
    EXPECT_EQ(late.trace, std::vector<uint8_t>{0x55});
}

TEST(BreakStream, NothingWaitingAndAGarbledEscapeAreNoStop) {
    BreakStreamRig rig;
    EXPECT_FALSE(rig.decoder.WaitKyvBreak());
    EXPECT_EQ(rig.clock.NowMilliseconds(), 1000u);
    // An escape followed by neither AA nor 55 gives no stop, and none of the three bytes reaches
    // the trace.
    rig.bytes.At(1000, {0xAA, 0x12, 0x34});
    EXPECT_FALSE(rig.decoder.WaitKyvBreak());
    EXPECT_TRUE(rig.trace.empty());
}

TEST(BreakStream, TheLongWaitEndsByStopTimeOrAbort) {
    BreakStreamRig stop;
    stop.bytes.At(1500, {0xAA, 0x55});
    EXPECT_EQ(stop.decoder.WaitKyvBreakOrAbort({}), BreakStreamDecoder::Wait::Stopped);
    EXPECT_EQ(stop.clock.NowMilliseconds(), 1500u);

    BreakStreamRig quiet;
    EXPECT_EQ(quiet.decoder.WaitKyvBreakOrAbort({}), BreakStreamDecoder::Wait::TimedOut);
    EXPECT_EQ(quiet.clock.NowMilliseconds(), 1000u + BreakStreamDecoder::RunWaitMs);

    BreakStreamRig escape;
    int looks = 0;
    // Nothing is scripted, so only the callback can end this wait early: it says yes at its third
    // look and is not asked again.
    EXPECT_EQ(escape.decoder.WaitKyvBreakOrAbort([&] { return ++looks == 3; }), BreakStreamDecoder::Wait::Aborted);
    EXPECT_EQ(looks, 3);
}

} // namespace
} // namespace qor

/*
 * Waits for bytes from the monitor and restores order on the line after a bad reply. The waits are
 * loops that look at the line first, then at the reasons to stop, then sleep for one slice.
 * Recovery runs in a fixed order driven by the protocol layer: Synchronise, DiscardUntilQuiet, the
 * resend, CollectReplay, and StartReplay once the reply is complete. Results are returned as Wait
 * or Sync values; nothing here marks the link as lost, which is left to the caller.
 */
#include "debug/link/LinkReplies.h"

#include "debug/link/LinkDeadline.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace qor {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// No wait sleeps longer than this between two looks at the line and the abort request.
constexpr auto PollSlice = 1ms;
// The modem-line board is polled: its receive step clocks the target itself.
constexpr auto ModemLinePollSlice = 100us;

} // namespace

void LinkReplies::WaitSlice(size_t count) {
    // The UART wait can end early when the bytes arrive; the modem-line board just gets a short
    // sleep before the caller polls it again.
    if (session_.Uart())
        session_.transport.WaitForBytes(count, PollSlice);
    else
        std::this_thread::sleep_for(ModemLinePollSlice);
}

LinkReplies::Wait LinkReplies::WaitForCount(size_t count, uint64_t timeoutMs) {
    LinkDeadline deadline(session_.clock, timeoutMs);
    for (;;) {
        // Looking at the bytes before the abort and the deadline means a reply that came during
        // the last slice still counts. A lost line is reported as TimedOut.
        if (session_.Available() >= count)
            return Wait::Ready;
        if (session_.comIf->AbortRequested())
            return Wait::Aborted;
        if (deadline.Passed() || session_.transport.LineLost())
            return Wait::TimedOut;
        WaitSlice(count);
    }
}

// The modem-line board delivers its bytes in pairs, so there a surplus cannot be told and is not
// looked for.
LinkReplies::Wait LinkReplies::CheckSurplus(size_t inRing) {
    if (!session_.Uart())
        return Wait::Ready;
    SerialTransport& transport = session_.transport;
    auto window = std::chrono::duration<double, std::milli>(2 * transport.CharacterMilliseconds());
    auto end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(window);
    for (;;) {
        // The count includes the reply still waiting in the ring, so inRing must be the reply's
        // full size: with 3 bytes expected, a fourth is the surplus.
        if (transport.BytesAvailable() > inRing)
            return Wait::Surplus;
        auto now = SteadyClock::now();
        if (now >= end)
            return Wait::Ready;
        if (session_.comIf->AbortRequested())
            return Wait::Aborted;
        // The cast rounds down, so a remainder under a microsecond would become a wait of zero and
        // the loop would spin; the added microsecond prevents that.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now) + 1us;
        transport.WaitForBytes(inRing + 1, std::min<std::chrono::microseconds>(left, PollSlice));
    }
}

LinkReplies::Sync LinkReplies::Resynchronise(int attempt) {
    SerialTransport& transport = session_.transport;
    // Old bytes must go first, because the answer is recognised by its count and leftovers would
    // be taken for it.
    transport.DiscardReceived();
    const uint8_t pair[] = {monitor::ResyncFirst, monitor::ResyncSecond};
    if (!session_.SendRaw(pair, sizeof pair) || (session_.Uart() && !transport.FlushOutput()))
        return Sync::Failed;
    LinkDeadline deadline(session_.clock, attempt == 0 ? ReplyTimeoutMs : LaterResyncWaitMs);
    size_t seen = 0;
    auto lastArrival = SteadyClock::now();
    for (;;) {
        size_t have = session_.Available();
        // Two bytes are enough and their values are not compared; they stay in the ring for
        // DiscardUntilQuiet to remove.
        if (have >= 2)
            return Sync::Synced;
        auto now = SteadyClock::now();
        if (have != seen) {
            seen = have;
            lastArrival = now;
        } else if (have > 0 && now - lastArrival >= std::chrono::milliseconds(QuietBeforeResendMs)) {
            // Only the end of a command the monitor was still reading came back: send the pair again.
            return Sync::Failed;
        }
        if (session_.comIf->AbortRequested())
            return Sync::Aborted;
        if (deadline.Passed() || transport.LineLost())
            return Sync::Failed;
        WaitSlice(2);
    }
}

LinkReplies::Sync LinkReplies::Synchronise() {
    Sync sync = Sync::Failed;
    // An abort ends the attempts as success does. With nothing coming back, the deadlines add up
    // to 1000 + 3 * 50 = 1150 ms.
    for (int attempt = 0; attempt < ResyncAttempts && sync == Sync::Failed; ++attempt)
        sync = Resynchronise(attempt);
    return sync;
}

LinkReplies::Wait LinkReplies::DiscardUntilQuiet() {
    SerialTransport& transport = session_.transport;
    LinkDeadline limit(session_.clock, ReplyTimeoutMs);
    auto quietSince = SteadyClock::now();
    size_t discarded = 0;
    for (;;) {
        // The count is not needed; the call polls the modem-line board so that its bytes can be
        // discarded below.
        session_.Available();
        if (size_t count = transport.DiscardReceived(); count > 0) {
            discarded += count;
            // Each arrival restarts the 10 ms of quiet, while the overall limit of 1000 ms keeps
            // running.
            quietSince = SteadyClock::now();
        }
        if (SteadyClock::now() - quietSince >= std::chrono::milliseconds(QuietBeforeResendMs))
            break;
        if (session_.comIf->AbortRequested())
            return Wait::Aborted;
        // A line that never goes quiet cannot be resynchronised this round.
        if (limit.Passed())
            return Wait::TimedOut;
        WaitSlice(1);
    }
    transport.NoteInCapture("resynchronised, discarded " + std::to_string(discarded) + " bytes; resending");
    return Wait::Ready;
}

// Works on the transport directly and does not poll the abort request, so a byte, the time-out or
// a lost line ends the wait.
bool LinkReplies::WaitLineByte(uint8_t& byte, uint64_t timeoutMs) {
    SerialTransport& transport = session_.transport;
    if (!transport.FlushOutput())
        return false;
    LinkDeadline deadline(session_.clock, timeoutMs);
    double stamp = 0;
    for (;;) {
        if (transport.TakeReceivedByte(byte, stamp))
            return true;
        if (deadline.Passed() || transport.LineLost())
            return false;
        transport.WaitForBytes(1, PollSlice);
    }
}

// Fills the area without opening it; StartReplay does that. With nothing expected it only checks
// that the line stays quiet.
LinkReplies::Wait LinkReplies::CollectReplay(size_t expected) {
    expected = std::min(expected, ReplayBytes);
    replayLength_ = 0;
    while (replayLength_ < expected) {
        // Each byte may take a reply time-out (plus its time on the line).
        Wait wait = WaitForCount(1, ReplyTimeoutMs + session_.LineTimeMs(1));
        if (wait != Wait::Ready)
            return wait;
        uint8_t byte = 0;
        double stamp = 0;
        // Takes everything that has already arrived, so the time-out above restarts for each batch
        // and not for the reply as a whole.
        while (replayLength_ < expected && session_.transport.TakeReceivedByte(byte, stamp))
            replay_[replayLength_++] = byte;
    }
    // The reply has been moved out of the ring, so a single byte found there now is already a
    // surplus.
    return CheckSurplus(0);
}

bool LinkReplies::TakeReplayed(uint8_t& byte) {
    // Reading the last byte leaves the replay active; the call after it ends the replay and fails.
    if (replayIndex_ >= replayLength_) {
        EndReplay();
        return false;
    }
    byte = replay_[replayIndex_++];
    return true;
}

} // namespace qor

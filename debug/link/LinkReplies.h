// Waiting for the monitor's replies, and the means of getting over one that went wrong: the
// resynchronisation pair 00 55 sent until the monitor answers, the line drained until it is
// quiet, and the replay area that holds a resent command's whole reply for the waiting
// operation to read.
//
// A reply counts as complete only when its last byte has come and nothing follows within two
// character times: a surplus byte (a byte duplicated on the way) would otherwise shift every
// byte after it and leave the last one to be read as the start of the next reply.
//
// Every wait is bounded and polls CQorComIf::AbortRequested at least every millisecond.
#pragma once
#include "debug/link/LinkSession.h"
#include "debug/link/MonitorProtocol.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qor {

class LinkReplies {
public:
    static constexpr uint64_t ReplyTimeoutMs = 1000;
    // The longest reply: a 512-word block read asked for twice.
    static constexpr size_t ReplayBytes = 4 * monitor::MaxReadBlockWords;
    static constexpr int ResyncAttempts = 4;
    // The first resynchronisation waits as long as a reply may take, so the bytes of a late
    // reply come in and are thrown away with it; the later ones only as long as the monitor
    // takes to answer.
    static constexpr uint64_t LaterResyncWaitMs = 50;
    // Input is thrown away until the line has been quiet this long (at most a reply time-out).
    static constexpr int QuietBeforeResendMs = 10;

    enum class Wait { Ready, TimedOut, Surplus, Aborted };
    enum class Sync { Synced, Failed, Aborted };

    explicit LinkReplies(LinkSession& session) : session_(session) {}

    // Until `count` bytes wait in the ring.
    Wait WaitForCount(size_t count, uint64_t timeoutMs);
    // Ready when no byte beyond `inRing` comes within two character times.
    Wait CheckSurplus(size_t inRing);
    // The pair 00 55 until the monitor answers it, ResyncAttempts times at most.
    Sync Synchronise();
    // Everything thrown away until the line has been quiet a while.
    Wait DiscardUntilQuiet();
    // One byte from the line within `timeoutMs`, whether or not the link counts as linked.
    bool WaitLineByte(uint8_t& byte, uint64_t timeoutMs);

    // The replay area: a resent command's reply, `expected` bytes collected whole before any is
    // read; then the replay is active until its bytes are used up or EndReplay.
    Wait CollectReplay(size_t expected);
    void StartReplay() {
        replayActive_ = true;
        replayIndex_ = 0;
    }
    void EndReplay() {
        replayActive_ = false;
        replayIndex_ = replayLength_ = 0;
    }
    bool ReplayActive() const { return replayActive_; }
    bool ReplayPending() const { return replayActive_ && replayIndex_ < replayLength_; }
    // The next replayed byte; false (and the replay ended) once it is used up.
    bool TakeReplayed(uint8_t& byte);

private:
    Sync Resynchronise(int attempt);
    // One slice of a wait for `count` bytes: the UART is waited on, the modem-line board polled.
    void WaitSlice(size_t count);

    LinkSession& session_;
    std::array<uint8_t, ReplayBytes> replay_{};
    size_t replayLength_ = 0;
    size_t replayIndex_ = 0;
    bool replayActive_ = false;
};

} // namespace qor

// Waiting for the monitor's replies, and what the link does when one goes wrong: it sends the
// resynchronisation pair 00 55 until the monitor answers, throws away everything until the line
// is quiet, resends the recorded command and collects the whole reply into the replay area, from
// which the waiting operation then reads it.
//
// A reply counts as complete only when its last byte has come and nothing follows within two
// character times: a surplus byte (a byte duplicated on the way) would otherwise shift every
// byte after it and leave the last one to be read as the start of the next reply.
#include "debug/link/LinkDeadline.h"
#include "debug/link/MSComm.h"
#include "platform/Prompt.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace qor {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* TimeoutText = "Timeout\nPlease Reset";
constexpr const char* CorruptedAckText = "Corrupted ACK received";
constexpr const char* CorruptedReplyText = "Corrupted reply received";
constexpr const char* AlertCaption = "Alert";

// No wait sleeps longer than this between two looks at the line and the abort request.
constexpr auto PollSlice = 1ms;
// The modem-line board is polled: its receive step clocks the target itself.
constexpr auto ModemLinePollSlice = 100us;

} // namespace

void MSComm::LoseLink(const char* alert) {
    if (!linked_)
        return;
    linked_ = false;
    comIf_->OnLinkLost();
    if (!alert)
        return;
    // Lost in a download, the monitor may have read the data as commands and carried them out.
    const std::string text =
        downloading_ ? std::string(alert, std::strcspn(alert, "\n")) + "\n" + StrayCommandsText : std::string(alert);
    prompt_.MessageBox(text, AlertCaption, PromptButtons::Ok, PromptIcon::Warning);
}

uint64_t MSComm::LineTimeMs(size_t bytes) const {
    return static_cast<uint64_t>(std::ceil(static_cast<double>(bytes) * transport_.CharacterMilliseconds()));
}

MSComm::Wait MSComm::WaitForCount(size_t count, uint64_t timeoutMs) {
    LinkDeadline deadline(clock_, timeoutMs);
    for (;;) {
        if (Available() >= count)
            return Wait::Ready;
        if (comIf_->AbortRequested())
            return Wait::Aborted;
        if (deadline.Passed() || transport_.LineLost())
            return Wait::TimedOut;
        if (Uart())
            transport_.WaitForBytes(count, PollSlice);
        else
            std::this_thread::sleep_for(ModemLinePollSlice);
    }
}

// Ready when no byte beyond `inRing` comes within two character times. The modem-line board
// delivers its bytes in pairs, so there a surplus cannot be told and is not looked for.
MSComm::Wait MSComm::CheckSurplus(size_t inRing) {
    if (!Uart())
        return Wait::Ready;
    auto window = std::chrono::duration<double, std::milli>(2 * transport_.CharacterMilliseconds());
    auto end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(window);
    for (;;) {
        if (transport_.BytesAvailable() > inRing)
            return Wait::Surplus;
        auto now = SteadyClock::now();
        if (now >= end)
            return Wait::Ready;
        if (comIf_->AbortRequested())
            return Wait::Aborted;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now) + 1us;
        transport_.WaitForBytes(inRing + 1, std::min<std::chrono::microseconds>(left, PollSlice));
    }
}

bool MSComm::AwaitReply(size_t size, uint64_t timeoutMs) {
    if (ReplayPending())
        return true;
    if (!FlushCommand())
        return false;
    Wait wait = WaitForCount(size, timeoutMs);
    if (wait == Wait::Ready)
        wait = CheckSurplus(size);
    if (wait == Wait::Ready)
        return true;
    if (wait == Wait::Aborted) {
        LoseLink(nullptr);
        return false;
    }
    if (retriesLeft_ > 0 && linked_)
        return RetryCommand();
    LoseLink(wait == Wait::Surplus ? CorruptedReplyText : TimeoutText);
    return false;
}

bool MSComm::WaitAck() {
    return AwaitAcknowledged(0, ReplyTimeoutMs);
}

bool MSComm::AwaitAcknowledged(size_t following, uint64_t timeoutMs) {
    if (traits_.noAcknowledge)
        return linked_ && (following == 0 ? FlushCommand() : AwaitReply(following, timeoutMs));
    if (comIf_->AbortRequested()) {
        LoseLink(nullptr);
        return false;
    }
    if (!linked_)
        return false;
    for (;;) {
        // The whole reply is in before the acknowledge is looked at, so a retry finds the line quiet.
        if (!AwaitReply(1 + following, timeoutMs))
            return false;
        uint8_t byte = 0;
        double stamp = 0;
        if (!ReceiveByte(byte, stamp))
            return false;
        if (byte == monitor::Acknowledge)
            return true;
        // A replayed acknowledge is checked like the first one.
        if (retriesLeft_ <= 0 || !linked_) {
            LoseLink(CorruptedAckText);
            return false;
        }
        if (!RetryCommand())
            return false;
    }
}

MSComm::Sync MSComm::Resynchronise(int attempt) {
    transport_.DiscardReceived();
    const uint8_t pair[] = {monitor::ResyncFirst, monitor::ResyncSecond};
    if (!SendRaw(pair, sizeof pair) || (Uart() && !transport_.FlushOutput()))
        return Sync::Failed;
    LinkDeadline deadline(clock_, attempt == 0 ? ReplyTimeoutMs : LaterResyncWaitMs);
    size_t seen = 0;
    auto lastArrival = SteadyClock::now();
    for (;;) {
        size_t have = Available();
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
        if (comIf_->AbortRequested())
            return Sync::Aborted;
        if (deadline.Passed() || transport_.LineLost())
            return Sync::Failed;
        if (Uart())
            transport_.WaitForBytes(2, PollSlice);
        else
            std::this_thread::sleep_for(ModemLinePollSlice);
    }
}

MSComm::Wait MSComm::DiscardUntilQuiet() {
    LinkDeadline limit(clock_, ReplyTimeoutMs);
    auto quietSince = SteadyClock::now();
    size_t discarded = 0;
    for (;;) {
        Available();
        if (size_t count = transport_.DiscardReceived(); count > 0) {
            discarded += count;
            quietSince = SteadyClock::now();
        }
        if (SteadyClock::now() - quietSince >= std::chrono::milliseconds(QuietBeforeResendMs))
            break;
        if (comIf_->AbortRequested())
            return Wait::Aborted;
        // A line that never goes quiet cannot be resynchronised this round.
        if (limit.Passed())
            return Wait::TimedOut;
        if (Uart())
            transport_.WaitForBytes(1, PollSlice);
        else
            std::this_thread::sleep_for(ModemLinePollSlice);
    }
    transport_.NoteInCapture("resynchronised, discarded " + std::to_string(discarded) + " bytes; resending");
    return Wait::Ready;
}

bool MSComm::Resend() {
    if (!SendRaw(record_.data(), recordLength_))
        return false;
    return !Uart() || transport_.FlushOutput();
}

MSComm::Wait MSComm::CollectReplay() {
    replayLength_ = 0;
    while (replayLength_ < expectedReply_) {
        // Each byte may take a reply time-out (plus its time on the line).
        Wait wait = WaitForCount(1, ReplyTimeoutMs + LineTimeMs(1));
        if (wait != Wait::Ready)
            return wait;
        uint8_t byte = 0;
        double stamp = 0;
        while (replayLength_ < expectedReply_ && transport_.TakeReceivedByte(byte, stamp))
            replay_[replayLength_++] = byte;
    }
    return CheckSurplus(0);
}

bool MSComm::RetryCommand() {
    if (retriesLeft_ <= 0)
        return false;
    while (retriesLeft_ > 0) {
        --retriesLeft_;
        if (!linked_)
            return false;
        EndReplay();
        // A command longer than the record cannot be sent again as it was.
        if (recordOverflow_)
            break;
        ++recoveries_;
        Sync sync = Sync::Failed;
        for (int attempt = 0; attempt < ResyncAttempts && sync == Sync::Failed; ++attempt)
            sync = Resynchronise(attempt);
        if (sync == Sync::Aborted) {
            LoseLink(nullptr);
            return false;
        }
        if (sync == Sync::Failed) {
            retriesLeft_ = 0;
            LoseLink(TimeoutText);
            return false;
        }
        Wait wait = DiscardUntilQuiet();
        if (wait == Wait::Ready) {
            if (!Resend()) {
                LoseLink(nullptr);
                return false;
            }
            wait = CollectReplay();
        }
        if (wait == Wait::Ready) {
            replayActive_ = true;
            replayIndex_ = 0;
            return true;
        }
        if (wait == Wait::Aborted) {
            LoseLink(nullptr);
            return false;
        }
    }
    LoseLink(TimeoutText);
    return false;
}

} // namespace qor

/*
 * Carries commands to the monitor and brings back their replies, hiding a damaged reply behind a
 * resend. An operation calls BeginCommand, sends its bytes, waits with AwaitReply or WaitAck, and
 * then takes the reply with ReceiveByte or the word readers. Sent bytes are copied into a record;
 * when the wait fails, RetryCommand resynchronises, sends the record again and leaves the new
 * reply in the replay area, which the same readers then drain. The retry count and the record
 * belong to one command at a time, so commands cannot be interleaved.
 */
#include "debug/link/LinkProtocol.h"

#include <algorithm>
#include <string>

namespace qor {
namespace {

using Wait = LinkReplies::Wait;
using Sync = LinkReplies::Sync;

constexpr const char* CorruptedAckText = "Corrupted ACK received";
constexpr const char* CorruptedReplyText = "Corrupted reply received";

} // namespace

void LinkProtocol::AppendWord(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void LinkProtocol::BeginCommand(size_t replyLength) {
    retriesLeft_ = CommandRetries;
    // A retry collects exactly this many bytes, so the length must cover what the operation will
    // read; the cap keeps it within the replay area.
    expectedReply_ = std::min(replyLength, LinkReplies::ReplayBytes);
    recordLength_ = 0;
    recordOverflow_ = false;
    replies_.EndReplay();
    SerialTransport& transport = session_.transport;
    // A command goes out in one write: whatever an earlier one left buffered goes first.
    if (session_.Uart() && !transport.FlushOutput() && session_.linked)
        session_.LoseLink(nullptr);
    // Bytes nobody asked for (a reply that came after its command gave up, noise while the core
    // was halted, the second half of a modem-line frame) must not be read as this command's reply.
    if (size_t stale = transport.DiscardReceived(); stale > 0) {
        staleBytes_ += stale;
        transport.NoteInCapture("discarded " + std::to_string(stale) + " stale bytes before a command");
    }
}

// With no retries left, Record ignores further bytes and a failed AwaitReply loses the link at
// once instead of resending.
void LinkProtocol::ForgetCommand() {
    retriesLeft_ = 0;
    recordLength_ = 0;
    recordOverflow_ = false;
    replies_.EndReplay();
}

void LinkProtocol::Record(const uint8_t* bytes, size_t count) {
    if (retriesLeft_ <= 0)
        return;
    if (recordLength_ + count > record_.size()) {
        // Cannot be resent as it was sent: such a command is not retried.
        recordOverflow_ = true;
        // The record now lacks this block, and later small blocks may still be appended, so its
        // contents are useless; the flag stays set until the next command and makes RetryCommand
        // give up before sending it.
        return;
    }
    std::copy(bytes, bytes + count, record_.begin() + static_cast<std::ptrdiff_t>(recordLength_));
    recordLength_ += count;
}

// A byte sent with doNotRecord is left out of any resend. A null alert to LoseLink drops the link
// without a message box.
bool LinkProtocol::SendCommand(uint8_t byte, bool doNotRecord, bool force) {
    if (!session_.linked && !force)
        return false;
    if (!doNotRecord)
        Record(&byte, 1);
    if (session_.SendRaw(&byte, 1))
        return true;
    session_.LoseLink(nullptr);
    return false;
}

bool LinkProtocol::SendBlock(const uint8_t* bytes, size_t count) {
    Record(bytes, count);
    return SendUnrecorded(bytes, count);
}

bool LinkProtocol::SendUnrecorded(const uint8_t* bytes, size_t count) {
    if (session_.SendRaw(bytes, count))
        return true;
    session_.LoseLink(nullptr);
    return false;
}

bool LinkProtocol::SendWord(uint16_t value) {
    const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return SendBlock(bytes, sizeof bytes);
}

// The low three bytes go out lowest first, so 0x012345 is sent as 45 23 01; the top byte is
// dropped.
bool LinkProtocol::SendWord24(uint32_t value) {
    const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16)};
    return SendBlock(bytes, sizeof bytes);
}

// Only the UART path buffers output; over the modem lines SendRaw has already put the bytes out,
// so there is nothing to flush.
bool LinkProtocol::FlushCommand() {
    if (!session_.Uart() || session_.transport.FlushOutput())
        return true;
    session_.LoseLink(nullptr);
    return false;
}

bool LinkProtocol::ReceiveByte(uint8_t& byte, double& stamp) {
    // A lost target delivers nothing: zeros taken for data would look like a valid read.
    if (!session_.linked)
        return false;
    // An active replay is never mixed with line bytes: when it runs out this call fails, and since
    // TakeReplayed ends the replay, the next call reads the line. Replayed bytes carry no arrival
    // time, hence the stamp of 0.
    if (replies_.ReplayActive()) {
        stamp = 0;
        return replies_.TakeReplayed(byte);
    }
    // The monitor cannot answer a command that is still in the host's buffer, so waiting without
    // this flush would end in a time-out.
    if (!FlushCommand())
        return false;
    Wait wait = replies_.WaitForCount(1, LinkReplies::ReplyTimeoutMs);
    if (wait == Wait::Aborted) {
        session_.LoseLink(nullptr);
        return false;
    }
    // A time-out here neither retries nor loses the link; that is decided in AwaitReply, which
    // callers use first when they want recovery.
    if (wait == Wait::TimedOut)
        return false;
    return session_.transport.TakeReceivedByte(byte, stamp);
}

bool LinkProtocol::ReceiveWords(size_t count, uint16_t* words) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t low = 0, high = 0;
        double stamp = 0;
        if (!ReceiveByte(low, stamp) || !ReceiveByte(high, stamp))
            return false;
        words[i] = static_cast<uint16_t>(low | (high << 8));
    }
    return true;
}

uint32_t LinkProtocol::ReadReplyWord() {
    // Waiting for both bytes before taking either lets a retry replace the whole reply, so the two
    // halves cannot come from different answers. Bytes 34 12 give 0x1234.
    if (!session_.linked || !AwaitReply(2))
        return UnknownValue;
    uint8_t low = 0, high = 0;
    double stamp = 0;
    if (!ReceiveByte(low, stamp) || !ReceiveByte(high, stamp))
        return UnknownValue;
    return static_cast<uint32_t>(low | (high << 8));
}

uint32_t LinkProtocol::ReadReply24() {
    if (!session_.linked || !AwaitReply(3))
        return UnknownValue;
    uint8_t bytes[3] = {};
    double stamp = 0;
    for (uint8_t& byte : bytes) {
        if (!ReceiveByte(byte, stamp))
            return UnknownValue;
    }
    return static_cast<uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16));
}

bool LinkProtocol::AwaitReply(size_t size, uint64_t timeoutMs) {
    // A pending replay was collected whole and checked for surplus already, so neither is done
    // again.
    if (replies_.ReplayPending())
        return true;
    if (!FlushCommand())
        return false;
    Wait wait = replies_.WaitForCount(size, timeoutMs);
    if (wait == Wait::Ready)
        wait = replies_.CheckSurplus(size);
    if (wait == Wait::Ready)
        return true;
    if (wait == Wait::Aborted) {
        session_.LoseLink(nullptr);
        return false;
    }
    // A time-out and a surplus byte are both cured by a resend. Success means the reply now sits
    // in the replay area, not on the line.
    if (retriesLeft_ > 0 && session_.linked)
        return RetryCommand();
    session_.LoseLink(wait == Wait::Surplus ? CorruptedReplyText : TimeoutText);
    return false;
}

bool LinkProtocol::WaitAck() {
    return AwaitAcknowledged(0, LinkReplies::ReplyTimeoutMs);
}

bool LinkProtocol::AwaitAcknowledged(size_t following, uint64_t timeoutMs) {
    // Chips without acknowledges send nothing for the command itself, so with no following bytes
    // it is enough that the command has left the host.
    if (session_.traits.noAcknowledge)
        return session_.linked && (following == 0 ? FlushCommand() : AwaitReply(following, timeoutMs));
    if (session_.comIf->AbortRequested()) {
        session_.LoseLink(nullptr);
        return false;
    }
    if (!session_.linked)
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
        if (retriesLeft_ <= 0 || !session_.linked) {
            session_.LoseLink(CorruptedAckText);
            return false;
        }
        // After a successful retry the loop runs again: AwaitReply returns at once and the
        // acknowledge is read from the replay. Every round uses up a retry, so the loop ends.
        if (!RetryCommand())
            return false;
    }
}

bool LinkProtocol::Resend() {
    // SendRaw is called directly because SendBlock would record the bytes a second time.
    if (!session_.SendRaw(record_.data(), recordLength_))
        return false;
    return !session_.Uart() || session_.transport.FlushOutput();
}

bool LinkProtocol::RetryCommand() {
    if (retriesLeft_ <= 0)
        return false;
    while (retriesLeft_ > 0) {
        // Counted before the attempt, so a round that fails anywhere still uses up a retry.
        --retriesLeft_;
        if (!session_.linked)
            return false;
        // A replay whose acknowledge was wrong must go, or its remaining bytes would pass for the
        // next reply.
        replies_.EndReplay();
        // A command longer than the record cannot be sent again as it was.
        if (recordOverflow_)
            break;
        ++session_.recoveries;
        const Sync sync = replies_.Synchronise();
        if (sync == Sync::Aborted) {
            session_.LoseLink(nullptr);
            return false;
        }
        // Synchronise has already made all its attempts, so further rounds are dropped.
        if (sync == Sync::Failed) {
            retriesLeft_ = 0;
            session_.LoseLink(TimeoutText);
            return false;
        }
        Wait wait = replies_.DiscardUntilQuiet();
        if (wait == Wait::Ready) {
            if (!Resend()) {
                session_.LoseLink(nullptr);
                return false;
            }
            wait = replies_.CollectReplay(expectedReply_);
        }
        // A time-out or a surplus falls through to the next round; the replay is opened to readers
        // only when the whole reply came in cleanly.
        if (wait == Wait::Ready) {
            replies_.StartReplay();
            return true;
        }
        if (wait == Wait::Aborted) {
            session_.LoseLink(nullptr);
            return false;
        }
    }
    session_.LoseLink(TimeoutText);
    return false;
}

bool LinkProtocol::QuietenLine() {
    ++session_.recoveries;
    const Sync sync = replies_.Synchronise();
    // Draining makes sense only once the monitor has answered; otherwise TimedOut stands in for
    // the skipped step. An abort loses the link silently, other failures show the time-out text.
    const Wait wait = sync == Sync::Synced ? replies_.DiscardUntilQuiet() : Wait::TimedOut;
    if (wait == Wait::Ready)
        return true;
    session_.LoseLink(sync == Sync::Aborted || wait == Wait::Aborted ? nullptr : TimeoutText);
    return false;
}

} // namespace qor

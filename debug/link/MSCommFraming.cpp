// Framing of the commands to the monitor: a command begins afresh, its bytes are recorded as they
// are sent (so a lost reply can be asked for again) and gathered into one write, and reply bytes
// come from the line or, after a resent command, from the replay area.
#include "debug/link/MSComm.h"

#include "platform/MonotonicClock.h"

#include <algorithm>
#include <string>

namespace qor {

MSComm::MSComm(SerialPortOpenerIf& opener, PromptIf& prompt, const ClockIf& clock)
    : transport_(opener, prompt, clock), prompt_(prompt), clock_(clock) {}

void MSComm::SetCacheLayout(int ways, uint32_t tagBase, const std::array<uint16_t, monitor::MaxCacheWays>& tags) {
    cacheWays_ = std::clamp(ways, 0, monitor::MaxCacheWays);
    tagBase_ = tagBase;
    tags_ = tags;
}

void MSComm::BeginCommand(size_t replyLength) {
    retriesLeft_ = CommandRetries;
    expectedReply_ = std::min(replyLength, ReplayBytes);
    recordLength_ = 0;
    recordOverflow_ = false;
    EndReplay();
    // A command goes out in one write: whatever an earlier one left buffered goes first.
    if (Uart() && !transport_.FlushOutput() && linked_)
        LoseLink(nullptr);
    // Bytes nobody asked for (a reply that came after its command gave up, noise while the core
    // was halted, the second half of a modem-line frame) must not be read as this command's reply.
    if (size_t stale = transport_.DiscardReceived(); stale > 0) {
        staleBytes_ += stale;
        transport_.NoteInCapture("discarded " + std::to_string(stale) + " stale bytes before a command");
    }
}

void MSComm::Record(const uint8_t* bytes, size_t count) {
    if (retriesLeft_ <= 0)
        return;
    if (recordLength_ + count > record_.size()) {
        // Cannot be resent as it was sent: such a command is not retried.
        recordOverflow_ = true;
        return;
    }
    std::copy(bytes, bytes + count, record_.begin() + static_cast<std::ptrdiff_t>(recordLength_));
    recordLength_ += count;
}

bool MSComm::SendRaw(const uint8_t* bytes, size_t count) {
    if (interfaceKind_ == InterfaceModemLines) {
        for (size_t i = 0; i < count; ++i) {
            if (!transport_.BitBangSendByte(bytes[i]))
                return false;
        }
        return true;
    }
    if (interfaceKind_ < 1 || interfaceKind_ > LastInterfaceKind)
        return false;
    return transport_.WriteBuffered(bytes, count);
}

bool MSComm::SendCommand(uint8_t byte, bool doNotRecord, bool force) {
    if (!linked_ && !force)
        return false;
    if (!doNotRecord)
        Record(&byte, 1);
    if (SendRaw(&byte, 1))
        return true;
    LoseLink(nullptr);
    return false;
}

bool MSComm::SendBlock(const uint8_t* bytes, size_t count) {
    Record(bytes, count);
    if (SendRaw(bytes, count))
        return true;
    LoseLink(nullptr);
    return false;
}

bool MSComm::SendWord(uint16_t value) {
    const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return SendBlock(bytes, sizeof bytes);
}

void MSComm::AppendWord(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

bool MSComm::SendWord24(uint32_t value) {
    const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16)};
    return SendBlock(bytes, sizeof bytes);
}

bool MSComm::FlushCommand() {
    if (!Uart() || transport_.FlushOutput())
        return true;
    LoseLink(nullptr);
    return false;
}

size_t MSComm::Available() {
    return Uart() ? transport_.BytesAvailable() : transport_.BitBangBytesAvailable();
}

bool MSComm::ReceiveByte(uint8_t& byte, double& stamp) {
    // A lost target delivers nothing: zeros taken for data would look like a valid read.
    if (!linked_)
        return false;
    if (replayActive_) {
        if (replayIndex_ >= replayLength_) {
            EndReplay();
            return false;
        }
        byte = replay_[replayIndex_++];
        stamp = 0;
        return true;
    }
    if (!FlushCommand())
        return false;
    Wait wait = WaitForCount(1, ReplyTimeoutMs);
    if (wait == Wait::Aborted) {
        LoseLink(nullptr);
        return false;
    }
    if (wait == Wait::TimedOut)
        return false;
    return transport_.TakeReceivedByte(byte, stamp);
}

uint32_t MSComm::ReadReplyWord() {
    if (!linked_ || !AwaitReply(2))
        return UnknownValue;
    uint8_t low = 0, high = 0;
    double stamp = 0;
    if (!ReceiveByte(low, stamp) || !ReceiveByte(high, stamp))
        return UnknownValue;
    return static_cast<uint32_t>(low | (high << 8));
}

uint32_t MSComm::ReadReply24() {
    if (!linked_ || !AwaitReply(3))
        return UnknownValue;
    uint8_t bytes[3] = {};
    double stamp = 0;
    for (uint8_t& byte : bytes) {
        if (!ReceiveByte(byte, stamp))
            return UnknownValue;
    }
    return static_cast<uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16));
}

} // namespace qor

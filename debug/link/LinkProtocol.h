// Framing of the commands to the monitor: a command begins afresh, its bytes are recorded as they
// are sent (so a lost reply can be asked for again) and gathered into one write, and reply bytes
// come from the line or, after a resent command, from the replay area (LinkReplies.h). A reply
// that goes wrong makes the command be resent after a resynchronisation, CommandRetries times at
// most; then the target counts as lost.
#pragma once
#include "debug/link/LinkReplies.h"
#include "debug/link/LinkSession.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

class LinkProtocol {
public:
    static constexpr int CommandRetries = 3;
    static constexpr size_t RecordBytes = 512;
    static constexpr const char* TimeoutText = "Timeout\nPlease Reset";

    LinkProtocol(LinkSession& session, LinkReplies& replies) : session_(session), replies_(replies) {}

    // A word as it goes on the line, low byte first, after the command bytes gathered so far.
    static void AppendWord(std::vector<uint8_t>& bytes, uint16_t value);

    // A fresh command: 3 retries, the reply length in bytes, nothing recorded. Output still
    // buffered is sent first and bytes that arrived unasked are thrown away (noted in the capture).
    void BeginCommand(size_t replyLength);
    // A command answered by an acknowledge (by nothing on chips without acknowledges).
    void BeginAckCommand() { BeginCommand(session_.traits.noAcknowledge ? 0 : 1); }
    // No command in progress: nothing to retry or replay.
    void ForgetCommand();
    // Sends one byte of a command. Unless `force`, nothing is sent while the target is lost.
    bool SendCommand(uint8_t byte, bool doNotRecord = false, bool force = false);
    bool SendWord(uint16_t value);
    bool SendWord24(uint32_t value);
    bool SendBlock(const uint8_t* bytes, size_t count);
    // Bytes on the line unrecorded; the link is lost when they cannot be sent.
    bool SendUnrecorded(const uint8_t* bytes, size_t count);
    // The command's bytes leave the host's buffer.
    bool FlushCommand();

    // The next reply byte: from the replay after a resent command, else from the line (waiting up
    // to a reply time-out). False when the target is lost, nothing came, or the replay is used up.
    bool ReceiveByte(uint8_t& byte, double& stamp);
    // Words arrive low byte first.
    bool ReceiveWords(size_t count, uint16_t* words);
    // Reply bytes waiting to be taken, without waiting; 0 while the target is lost.
    size_t ReceiveCount() { return session_.linked ? session_.Available() : 0; }
    uint32_t ReadReplyWord();
    uint32_t ReadReply24();
    // The whole reply of `size` bytes, the command resent as often as it may be.
    bool AwaitReply(size_t size, uint64_t timeoutMs = LinkReplies::ReplyTimeoutMs);
    bool WaitAck();
    // The acknowledge of a command and `following` reply bytes of the commands sent behind it;
    // true when the acknowledge was right, the following bytes then wait to be received.
    bool AwaitAcknowledged(size_t following, uint64_t timeoutMs);
    bool RetryCommand();
    // Resynchronises and drains the line outside any command (counted as a recovery); loses the
    // link when that fails.
    bool QuietenLine();

    // Bytes thrown away at the start of commands since the port was opened.
    uint64_t StaleBytesDiscarded() const { return staleBytes_; }

private:
    void Record(const uint8_t* bytes, size_t count);
    bool Resend();

    LinkSession& session_;
    LinkReplies& replies_;
    int retriesLeft_ = 0;
    size_t expectedReply_ = 0;
    std::array<uint8_t, RecordBytes> record_{};
    size_t recordLength_ = 0;
    bool recordOverflow_ = false;
    uint64_t staleBytes_ = 0;
};

} // namespace qor

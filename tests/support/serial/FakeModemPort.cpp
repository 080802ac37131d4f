/*
 * Plays the target's end of the bit-serial link, clocked by the host's RTS edges. SetRts moves at
 * most one bit per edge: out of the queue filled by Send while there is something to send,
 * otherwise in from DTR, which the host must therefore set before the edge. EndFrame chooses
 * between another frame and idle, and Status shows the result.
 */
#include "tests/support/serial/FakeModemPort.h"

#include <cerrno>
#include <poll.h>

namespace qor::test {

void FakeModemTarget::Send(const std::vector<uint8_t>& bytes, int frameBits) {
    frameBits_ = frameBits;
    for (uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit)
            outBits_.push_back(((byte >> bit) & 1) != 0);
    }
    // Ready to send once the host releases the clock (RTS off): DSR goes off.
    if (!rts_)
        dsr_ = false;
}

void FakeModemTarget::HoldDsr(std::optional<bool> level) {
    heldDsr_ = level;
}

ModemStatus FakeModemTarget::Status() {
    ModemStatus status;
    status.dsr = heldDsr_.value_or(dsr_);
    status.cts = cts_;
    if (goingIdle_) {
        goingIdle_ = false;
        dsr_ = true;
    }
    return status;
}

void FakeModemTarget::EndFrame() {
    // More to send: stay ready with DSR off; else idle with DSR on.
    if (!outBits_.empty()) {
        frameBitsLeft_ = 0;
        dsr_ = false;
    } else {
        goingIdle_ = true;
    }
}

void FakeModemTarget::SetRts(bool on) {
    if (on == rts_)
        return;
    rts_ = on;
    ++edges_;
    // A frozen or held target still counts the edge, but no bit moves.
    if (frozen_ || heldDsr_)
        return;
    if (!outBits_.empty() || frameBitsLeft_ > 0) {
        if (frameBitsLeft_ == 0 && !on) {
            // The host released the clock: ready.
            dsr_ = false;
            // This edge carries no bit; the frame's first bit goes out on the next one.
            frameBitsLeft_ = frameBits_;
            return;
        }
        if (frameBitsLeft_ == 0)
            frameBitsLeft_ = frameBits_;
        // A frame longer than the queue is filled up with 1 bits: one byte in a 16-bit frame is
        // followed by eight ones.
        bool bit = outBits_.empty() ? true : outBits_.front();
        if (!outBits_.empty())
            outBits_.pop_front();
        cts_ = !bit;
        dsr_ = on;
        if (--frameBitsLeft_ == 0)
            EndFrame();
        return;
    }
    // Listening: a cleared DTR is a 1 bit.
    byteIn_ = static_cast<uint8_t>((byteIn_ >> 1) | (dtr_ ? 0 : 0x80));
    dsr_ = on;
    // Each bit enters at the top and shifts down, so the first one received ends as bit 0.
    if (++bitsIn_ == 8) {
        received_.push_back(byteIn_);
        bitsIn_ = 0;
        byteIn_ = 0;
    }
}

SerialReadResult FakeModemPort::ReadSome(uint8_t*, size_t, const StopSignal& stop) {
    pollfd entry{stop.PollDescriptor(), POLLIN, 0};
    int ready = 0;
    // There is no time limit: only the stop signal or a poll error ends the wait, and an
    // interrupted poll is repeated.
    while ((ready = poll(&entry, 1, -1)) < 0 && errno == EINTR) {
    }
    SerialReadResult result;
    result.status = ready > 0 ? SerialReadStatus::Stopped : SerialReadStatus::Failed;
    return result;
}

bool FakeModemPort::WriteAll(const uint8_t* data, size_t count, std::string&) {
    written.insert(written.end(), data, data + count);
    return true;
}

} // namespace qor::test

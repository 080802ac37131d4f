// The bit-serial link over the modem lines of the port, used with the debug-interface board
// that has no UART of its own. RTS is the clock the host drives, DTR carries host data (set for
// a 0 bit, cleared for a 1 bit), DSR is the target's acknowledge of each clock edge (it follows
// RTS), CTS carries target data (off for a 1 bit). Bits go least significant first.
//
// Every edge toggles RTS from the level it has. From the idle state (RTS set) a byte sent
// starts with a clearing edge; a receive starts after the clock was released (RTS cleared), so
// its first edge sets RTS. Each handshake is awaited for a bounded time: a target that stops
// answering ends a send with an error and drops a frame being received.
#include "debug/link/SerialTransport.h"

#include "debug/link/LinkDeadline.h"

#include <chrono>

namespace qor {
namespace {

// After the last edge of a frame there is no handshake to wait for; the target's data line
// needs this long to settle before it is sampled.
constexpr auto BitDelay = std::chrono::microseconds(10);

void BusyWaitBitDelay() {
    auto end = std::chrono::steady_clock::now() + BitDelay;
    while (std::chrono::steady_clock::now() < end) {
    }
}

} // namespace

void SerialTransport::ResetModemLines() {
    clockReleased_ = false;
    DriveRts(true);
    DriveDtr(false);
    streaming_ = false;
}

void SerialTransport::SetStreamingReceive(bool on) {
    streaming_ = on;
    previousWasAA_ = false;
}

bool SerialTransport::WaitForDsr(bool on, uint64_t timeoutMs) {
    LinkDeadline deadline(clock_, timeoutMs);
    for (;;) {
        if (port_->ReadModemStatus().dsr == on)
            return true;
        if (deadline.Passed())
            return false;
        std::this_thread::yield();
    }
}

bool SerialTransport::BitBangSendByte(uint8_t byte) {
    if (!port_) {
        lastError_ = "no port is open";
        return false;
    }
    for (int bit = 0; bit < 8; ++bit) {
        DriveDtr(((byte >> bit) & 1) == 0);
        bool level = !rtsOn_;
        DriveRts(level);
        if (!WaitForDsr(level, SendHandshakeTimeoutMs)) {
            DriveDtr(false);
            lastError_ = "the target does not acknowledge the clock on " + port_->DevicePath();
            return false;
        }
    }
    DriveDtr(false);
    if (streaming_) {
        DriveRts(false);
        clockReleased_ = true;
    }
    ++bytesSent_;
    capture_.Record(LinkDirection::HostToTarget, stopwatch_.Elapsed(), &byte, 1);
    return true;
}

size_t SerialTransport::BitBangBytesAvailable() {
    if (ring_.Count() == 0)
        ReceiveStep();
    return ring_.Count();
}

bool SerialTransport::ClockBits(int bits, bool lastEdgeTimed, uint32_t& value) {
    const uint32_t top = 1u << (bits - 1);
    value = 0;
    for (int edge = 0; edge < bits; ++edge) {
        bool level = !rtsOn_;
        DriveRts(level);
        if (edge == bits - 1 && lastEdgeTimed) {
            BusyWaitBitDelay();
        } else if (!WaitForDsr(level, ReceiveHandshakeTimeoutMs)) {
            lastError_ = "the target stopped acknowledging the clock on " + port_->DevicePath();
            return false;
        }
        value >>= 1;
        if (!port_->ReadModemStatus().cts)
            value |= top;
    }
    return true;
}

void SerialTransport::StoreReceived(uint8_t byte) {
    double stamp = RunTimerElapsed();
    ring_.PutWithoutWaiting(byte, stamp);
    capture_.Record(LinkDirection::TargetToHost, stamp, &byte, 1);
}

void SerialTransport::ReceiveStep() {
    if (!port_)
        return;
    if (!clockReleased_) {
        DriveRts(false);
        clockReleased_ = true;
        return;
    }
    // A target with nothing to send keeps DSR on.
    if (port_->ReadModemStatus().dsr)
        return;
    uint32_t value = 0;
    if (!streaming_) {
        if (!ClockBits(16, true, value))
            return;
        clockReleased_ = false;
        StoreReceived(static_cast<uint8_t>(value & 0xFF));
        StoreReceived(static_cast<uint8_t>(value >> 8));
        return;
    }
    if (!ClockBits(8, previousWasAA_, value))
        return;
    uint8_t byte = static_cast<uint8_t>(value);
    StoreReceived(byte);
    if (byte == 0x55 && previousWasAA_) {
        // The end marker: the target has stopped streaming and the clock stays where it is.
        streaming_ = false;
        previousWasAA_ = false;
        return;
    }
    previousWasAA_ = byte == 0xAA ? !previousWasAA_ : false;
    DriveRts(false);
    clockReleased_ = true;
}

} // namespace qor

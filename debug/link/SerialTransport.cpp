/*
 * Moves bytes between the calling thread and the port. Outgoing bytes gather in output_ and are
 * sent when the block is full or when the caller turns to ReadByte or BytesAvailable. Incoming
 * bytes are taken by ReaderLoop on its own thread, stamped with the run stopwatch and handed over
 * through ring_. A read error bypasses the ring: NoteLineLoss stores it and TakeLineLoss hands it
 * out. OpenPort resets the shared state before it starts the thread, and ClosePort joins the
 * thread before it frees the port; both orders must be kept.
 */
#include "debug/link/SerialTransport.h"

#include "platform/MonotonicClock.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace qor {
namespace {

// After a failed read the reader waits before it tries again, longer each time up to the
// limit: an unplugged adapter keeps failing at once and must not keep a core busy.
constexpr int FirstRetryMilliseconds = 100;
// The waits run 100, 200, 400, 800 and then 1000 ms, as the doubled 1600 is cut to this limit; a
// read that brings data starts them over.
constexpr int LastRetryMilliseconds = 1000;

// Waits on the stop signal alone; true when it was raised.
bool StoppedWithin(const StopSignal& stop, int milliseconds) {
    pollfd entry{stop.PollDescriptor(), POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

} // namespace

SerialTransport::SerialTransport(SerialPortOpenerIf& opener, PromptIf& prompt, const ClockIf& clock)
    : opener_(opener), prompt_(prompt), clock_(clock), stopwatch_(clock) {}

SerialTransport::~SerialTransport() {
    ClosePort();
}

bool SerialTransport::ApplySettings(std::string_view text) {
    ParseSerialSettings(text, settings_);
    if (!port_)
        return true;
    std::string error;
    if (port_->Apply(settings_, error))
        return true;
    lastError_ = error;
    return false;
}

void SerialTransport::ClosePort() {
    if (reader_.joinable()) {
        // ReaderLoop leaves on a stopped read, on a signal raised during a retry wait or on a Put
        // that answers false. Both calls must come before the join, which waits until the loop has
        // left.
        if (!stop_.Raise())
            lastError_ = "the reader thread of the port could not be told to stop";
        ring_.StopProducer();
        reader_.join();
    }
    port_.reset();
    std::string error = capture_.TakeError();
    if (!error.empty() || !capture_.Close(error))
        lastError_ = error;
}

bool SerialTransport::OpenPort(bool open, bool quiet) {
    ClosePort();
    if (!open)
        return false;
    stopwatch_.Reset();
    ring_.Clear();
    outputCount_ = 0;
    bytesSent_ = 0;
    bytesReceived_ = 0;
    // While this is set NoteLineLoss drops new reasons and WaitForBytes does not wait, so a loss
    // on the former port must not carry over.
    lineLost_ = false;
    {
        std::lock_guard lock(lossMutex_);
        lossReason_.clear();
        lossReported_ = false;
    }

    std::string tried, error;
    port_ = opener_.OpenComPort(portNumber_, tried, error);
    if (!port_) {
        lastError_ = error;
        if (!quiet)
            prompt_.MessageBox("Can't open " + tried + "!", "Communication Error", PromptButtons::Ok,
                               PromptIcon::Error);
        return false;
    }
    if (!stop_.Valid()) {
        lastError_ = "no stop signal for the reader thread of " + port_->DevicePath();
        port_.reset();
        return false;
    }
    // A port that refuses the settings stays open with the ones it had.
    if (!port_->Apply(settings_, error))
        lastError_ = error;
    if (!capturePath_.empty() && !capture_.Open(capturePath_, error))
        lastError_ = error;

    DriveRts(true);
    DriveDtr(false);
    clockReleased_ = streaming_ = previousWasAA_ = false;
    // ClosePort leaves the signal raised after stopping a former reader; without this reset the
    // new loop would be told to stop at once.
    stop_.Reset();
    reader_ = std::thread([this] { ReaderLoop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(SettleMilliseconds));
    return true;
}

void SerialTransport::ReaderLoop() {
    uint8_t block[ReadBlockBytes];
    int retryMs = FirstRetryMilliseconds;
    for (;;) {
        SerialReadResult result = port_->ReadSome(block, sizeof block, stop_);
        if (result.status == SerialReadStatus::Stopped)
            return;
        if (result.status == SerialReadStatus::Data) {
            retryMs = FirstRetryMilliseconds;
            capture_.Record(LinkDirection::TargetToHost, stopwatch_.Elapsed(), block, result.count);
            bytesReceived_ += result.count;
            for (size_t i = 0; i < result.count; ++i) {
                if (!ring_.Put(block[i], stopwatch_.Elapsed()))
                    return;
            }
            ring_.Publish();
            continue;
        }
        NoteLineLoss(result.error);
        if (StoppedWithin(stop_, retryMs))
            return;
        retryMs = std::min(retryMs * 2, LastRetryMilliseconds);
    }
}

// Runs on the reader thread. The first reason since OpenPort is kept and later ones return early.
// The consumer is woken after the flag is set, so that a waiting ReadByte can notice it.
void SerialTransport::NoteLineLoss(const std::string& reason) {
    {
        std::lock_guard lock(lossMutex_);
        if (lineLost_.load())
            return;
        lossReason_ = reason;
        lineLost_ = true;
    }
    ring_.WakeConsumer();
}

bool SerialTransport::TakeLineLoss(std::string& reason) {
    std::lock_guard lock(lossMutex_);
    if (!lineLost_.load() || lossReported_)
        return false;
    lossReported_ = true;
    reason = lossReason_;
    return true;
}

bool SerialTransport::WriteBuffered(const uint8_t* bytes, size_t count) {
    bool ok = true;
    while (count > 0) {
        // With 500 bytes waiting and 600 given, 12 fill the block and are sent, 512 go out as a
        // second block and 76 stay for a later flush. FlushOutput stands before ok below so that
        // it runs even after a failed block: a buffer left full would make take 0 and the loop
        // endless.
        size_t take = std::min(count, output_.size() - outputCount_);
        std::copy(bytes, bytes + take, output_.begin() + static_cast<std::ptrdiff_t>(outputCount_));
        outputCount_ += take;
        bytes += take;
        count -= take;
        if (outputCount_ == output_.size())
            ok = FlushOutput() && ok;
    }
    return ok;
}

bool SerialTransport::FlushOutput() {
    if (outputCount_ == 0)
        return true;
    size_t count = outputCount_;
    // Emptied whatever happens: a block that failed half-way cannot be sent again as it was.
    outputCount_ = 0;
    if (!port_) {
        lastError_ = "no port is open";
        return false;
    }
    std::string error;
    if (!port_->WriteAll(output_.data(), count, error)) {
        lastError_ = error;
        return false;
    }
    bytesSent_ += count;
    capture_.Record(LinkDirection::HostToTarget, stopwatch_.Elapsed(), output_.data(), count);
    return true;
}

bool SerialTransport::SendByte(uint8_t byte) {
    return WriteBuffered(&byte, 1);
}

bool SerialTransport::ReadByte(uint8_t& byte, double& stamp) {
    FlushOutput();
    ReceivedByte entry;
    // Without a port nothing can come; what the ring still holds is taken.
    if (!port_ ? !ring_.TryTake(entry) : !ring_.Take(entry, clock_, ReplyTimeoutMs, lineLost_))
        return false;
    byte = entry.value;
    stamp = entry.stamp;
    return true;
}

size_t SerialTransport::BytesAvailable() {
    FlushOutput();
    size_t count = ring_.Count();
    if (count == 0)
        std::this_thread::yield();
    return count;
}

bool SerialTransport::TakeReceivedByte(uint8_t& byte, double& stamp) {
    ReceivedByte entry;
    if (!ring_.TryTake(entry))
        return false;
    byte = entry.value;
    stamp = entry.stamp;
    return true;
}

size_t SerialTransport::WaitForBytes(size_t count, std::chrono::microseconds slice) {
    if (!port_ || lineLost_.load())
        return ring_.Count();
    return ring_.WaitForCount(count, std::chrono::steady_clock::now() + slice);
}

size_t SerialTransport::DiscardReceived() {
    size_t count = 0;
    ReceivedByte entry;
    while (ring_.TryTake(entry))
        ++count;
    return count;
}

double SerialTransport::CharacterMilliseconds() const {
    // One start bit, the data bits, the stop bits, and a parity bit only for even or odd. 8 data
    // bits without parity and one stop bit make 10 bits, about 1.04 ms at 9600 baud. A baud of 0
    // gives 0 instead of a division by zero.
    unsigned bits = 1 + settings_.dataBits + (settings_.stopBits == 2 ? 2 : 1);
    char parity = settings_.parity;
    if (parity == 'E' || parity == 'e' || parity == 'O' || parity == 'o')
        ++bits;
    return settings_.baud == 0 ? 0 : 1000.0 * bits / settings_.baud;
}

void SerialTransport::DriveRts(bool on) {
    // Kept even without a port: the modem-line link finds each clock edge by inverting this value.
    rtsOn_ = on;
    if (port_)
        port_->SetRts(on);
}

void SerialTransport::DriveDtr(bool on) {
    if (port_)
        port_->SetDtr(on);
}

void SerialTransport::SetRts(bool clear) {
    DriveRts(!clear);
}

void SerialTransport::SetDtr(bool clear) {
    DriveDtr(!clear);
}

void SerialTransport::SetInterfaceSelect(bool on) {
    // Bytes gathered so far go out while the lines still have their former levels.
    FlushOutput();
    DriveRts(on);
    DriveDtr(true);
}

} // namespace qor

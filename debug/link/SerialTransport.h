// The lowest layer of the target link: the COM port, a reader thread that moves every received
// byte with its run-stopwatch time into the receive ring, output gathered into 512-byte blocks
// and sent when the link starts waiting for a reply, the modem lines, and the bit-serial link
// over the modem lines that one kind of debug-interface board uses (SerialTransportModemLines.cpp).
// The command protocol is built on top of it.
//
// All operations are called from one thread (the user-interface thread); the reader thread only
// fills the ring, writes the capture and notes a lost line.
#pragma once
#include "debug/link/LinkCapture.h"
#include "debug/link/ReceiveRing.h"
#include "debug/link/RunStopwatch.h"
#include "platform/SerialPort.h"
#include "platform/SerialSettings.h"
#include "platform/StopSignal.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qor {

class ClockIf;
class PromptIf;

class SerialTransport {
public:
    static constexpr size_t OutputBlockBytes = 512;
    static constexpr size_t ReadBlockBytes = 512;
    static constexpr uint64_t ReplyTimeoutMs = 1000;
    static constexpr uint64_t SendHandshakeTimeoutMs = 200;
    static constexpr uint64_t ReceiveHandshakeTimeoutMs = 1000;
    // The board's lines settle after the port opens before the first byte goes out.
    static constexpr unsigned SettleMilliseconds = 100;

    SerialTransport(SerialPortOpenerIf& opener, PromptIf& prompt, const ClockIf& clock);
    ~SerialTransport();
    SerialTransport(const SerialTransport&) = delete;
    SerialTransport& operator=(const SerialTransport&) = delete;

    // Port and settings.
    void SetPortNumber(unsigned portNumber) { portNumber_ = portNumber; }
    unsigned PortNumber() const { return portNumber_; }
    // Reads "baud,parity,data bits,stop bits" and writes it to the port when one is open; false
    // when the port refused it (it keeps its former settings; the reason is in LastError()).
    bool ApplySettings(std::string_view text);
    const SerialSettings& Settings() const { return settings_; }
    // Closes any open port; with `open` opens the numbered port and starts the reader thread.
    // Unless `quiet`, a port that cannot be opened is told in a box "Can't open <path>!" titled
    // "Communication Error". Answers whether a port is open.
    bool OpenPort(bool open, bool quiet);
    bool IsOpen() const { return port_ != nullptr; }
    // The capture file of the next open (empty: none).
    void SetCapturePath(std::string path) { capturePath_ = std::move(path); }

    // Byte traffic. Writes answer false when bytes could not be sent; they are then not counted in
    // BytesSent() and the reason is in LastError().
    bool WriteBuffered(const uint8_t* bytes, size_t count);
    bool FlushOutput();
    bool SendByte(uint8_t byte);
    // Flushes, then waits up to a second for a byte; false at once when the line is lost and
    // nothing is left in the ring.
    bool ReadByte(uint8_t& byte, double& stamp);
    size_t BytesAvailable();
    // Without waiting (the modem-line link fills the ring itself).
    bool TakeReceivedByte(uint8_t& byte, double& stamp);
    uint64_t BytesSent() const { return bytesSent_; }
    // Bytes the reader thread has taken off the line since the port was opened.
    uint64_t BytesReceived() const { return bytesReceived_.load(); }
    // Waits up to `slice` until the ring holds `count` bytes (at once when the line is lost);
    // answers what it holds then. Does not flush.
    size_t WaitForBytes(size_t count, std::chrono::microseconds slice);
    // Empties the ring; answers how many bytes were thrown away.
    size_t DiscardReceived();
    // Milliseconds one character takes on the line at the settings in force.
    double CharacterMilliseconds() const;

    // The capture: secrets on the line are recorded without their values while withheld.
    void WithholdFromCapture(bool on) { capture_.SetWithheld(on); }
    void NoteInCapture(std::string_view text) { capture_.Note(stopwatch_.Elapsed(), text); }

    // Modem lines: `clear` true clears the line, false sets it.
    void SetRts(bool clear);
    void SetDtr(bool clear);
    // Around bytes addressed to the debug-interface board itself.
    void SetInterfaceSelect(bool on);
    // Modem-line link (SerialTransportModemLines.cpp).
    void ResetModemLines();
    bool BitBangSendByte(uint8_t byte);
    size_t BitBangBytesAvailable();
    void SetStreamingReceive(bool on);
    // Ends by itself when the target sends 0xAA 0x55.
    bool StreamingReceive() const { return streaming_; }

    // Run stopwatch.
    void StartRunTimer() { stopwatch_.Start(); }
    void StopRunTimer(double value) { stopwatch_.Stop(value); }
    double RunTimerElapsed() const { return stopwatch_.Elapsed(); }

    // True once for each loss of the line (hang-up or read error), with its reason.
    bool TakeLineLoss(std::string& reason);
    bool LineLost() const { return lineLost_.load(); }
    const std::string& LastError() const { return lastError_; }

private:
    void ClosePort();
    void ReaderLoop();
    void NoteLineLoss(const std::string& reason);
    void DriveRts(bool on);
    void DriveDtr(bool on);
    bool WaitForDsr(bool on, uint64_t timeoutMs);
    void ReceiveStep();
    bool ClockBits(int bits, bool lastEdgeTimed, uint32_t& value);
    void StoreReceived(uint8_t byte);

    SerialPortOpenerIf& opener_;
    PromptIf& prompt_;
    const ClockIf& clock_;
    unsigned portNumber_ = 1;
    SerialSettings settings_;
    std::string capturePath_;

    std::unique_ptr<SerialPortIf> port_;
    StopSignal stop_;
    std::thread reader_;
    ReceiveRing ring_;
    RunStopwatch stopwatch_;
    LinkCapture capture_;

    std::array<uint8_t, OutputBlockBytes> output_{};
    size_t outputCount_ = 0;
    uint64_t bytesSent_ = 0;
    std::atomic<uint64_t> bytesReceived_{0};
    std::string lastError_;

    std::atomic<bool> lineLost_{false};
    std::mutex lossMutex_;
    std::string lossReason_;
    bool lossReported_ = false;

    // Modem-line link state.
    bool rtsOn_ = false;
    bool clockReleased_ = false;
    bool streaming_ = false;
    bool previousWasAA_ = false;
};

} // namespace qor

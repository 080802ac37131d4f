// An in-process serial port whose only traffic is on the modem lines, with a target behind it
// that speaks the bit-serial link: it follows each clock edge on RTS with DSR, reads host bits
// from DTR while listening and puts its own bits on CTS while it has bytes to send. The test owns
// the FakeModemTarget; FakeModemOpener hands the link ports bound to it.
#pragma once
#include "platform/SerialPort.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qor::test {

class FakeModemTarget {
public:
    // Bytes the target sends, in frames of `frameBits` (16 for the normal receive, 8 while the
    // host streams); a 16-bit frame carries two bytes, the first in its low half.
    void Send(const std::vector<uint8_t>& bytes, int frameBits);
    // DSR stays at this level whatever happens (a busy or wedged target); nullopt to follow again.
    void HoldDsr(std::optional<bool> level);
    // The target stops answering clock edges.
    void Freeze() { frozen_ = true; }

    const std::vector<uint8_t>& Received() const { return received_; }
    int RtsEdges() const { return edges_; }
    bool Rts() const { return rts_; }
    bool Dtr() const { return dtr_; }
    size_t BitsLeftToSend() const { return outBits_.size(); }

    // Called by the port.
    void SetRts(bool on);
    void SetDtr(bool on) { dtr_ = on; }
    // The first read after the last bit of the last frame still shows the acknowledge of that
    // edge; the target has gone idle (DSR on) by the next.
    ModemStatus Status();

private:
    void EndFrame();

    // As the link leaves the lines when it opens the port: RTS set, DTR cleared.
    bool rts_ = true;
    bool dtr_ = false;
    bool dsr_ = true;
    bool cts_ = true;
    bool frozen_ = false;
    bool goingIdle_ = false;
    std::optional<bool> heldDsr_;
    int edges_ = 0;
    // Listening.
    int bitsIn_ = 0;
    uint8_t byteIn_ = 0;
    std::vector<uint8_t> received_;
    // Sending.
    std::deque<bool> outBits_;
    int frameBits_ = 16;
    int frameBitsLeft_ = 0;
};

class FakeModemPort : public SerialPortIf {
public:
    explicit FakeModemPort(FakeModemTarget& target) : target_(target) {}
    const std::string& DevicePath() const override { return path_; }
    bool Apply(const SerialSettings&, std::string&) override { return true; }
    // No byte ever arrives on the data line; waits for the stop signal.
    SerialReadResult ReadSome(uint8_t* buffer, size_t capacity, const StopSignal& stop) override;
    bool WriteAll(const uint8_t* data, size_t count, std::string& error) override;
    void SetRts(bool on) override { target_.SetRts(on); }
    void SetDtr(bool on) override { target_.SetDtr(on); }
    ModemStatus ReadModemStatus() override { return target_.Status(); }

    std::vector<uint8_t> written;

private:
    FakeModemTarget& target_;
    std::string path_ = "fake-modem";
};

class FakeModemOpener : public SerialPortOpenerIf {
public:
    explicit FakeModemOpener(FakeModemTarget& target) : target_(target) {}
    std::unique_ptr<SerialPortIf> OpenComPort(unsigned, std::string& triedPath, std::string&) override {
        triedPath = "fake-modem";
        return std::make_unique<FakeModemPort>(target_);
    }

private:
    FakeModemTarget& target_;
};

} // namespace qor::test

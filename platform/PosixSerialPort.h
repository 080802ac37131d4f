// A serial device opened through termios: a USB adapter, a built-in UART or a pseudo-terminal.
// The port is opened non-blocking and exclusive (TIOCEXCL, and an flock that also holds against
// processes running as root), raw, without XON/XOFF or hardware flow control, so every byte
// value passes unchanged in both directions.
#pragma once
#include "platform/SerialPort.h"

#include <memory>
#include <string>

namespace qor {

class PosixSerialPort : public SerialPortIf {
public:
    // Null with the reason in `error` when the device cannot be opened, is no terminal, or is held
    // by another process.
    static std::unique_ptr<PosixSerialPort> Open(const std::string& path, std::string& error);
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    const std::string& DevicePath() const override { return path_; }
    bool Apply(const SerialSettings& settings, std::string& error) override;
    SerialReadResult ReadSome(uint8_t* buffer, size_t capacity, const StopSignal& stop) override;
    bool WriteAll(const uint8_t* data, size_t count, std::string& error) override;
    void SetRts(bool on) override;
    void SetDtr(bool on) override;
    ModemStatus ReadModemStatus() override;

private:
    PosixSerialPort(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    void SetModemLine(int line, bool on);

    std::string path_;
    int fd_;
};

} // namespace qor

// What the target link needs of a serial port: line settings, blocking reads that a stop signal
// can end, complete writes, and the modem lines (RTS and DTR out, CTS and DSR in), which one kind
// of debug-interface board uses as a clocked bit-serial link. PosixSerialPort is the termios
// implementation; tests put in-process ports behind the same interface.
#pragma once
#include "platform/SerialSettings.h"
#include "platform/StopSignal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qor {

enum class SerialReadStatus {
    Data,    // `count` bytes were read
    Stopped, // the stop signal was raised
    HangUp,  // the far side went away (unplugged adapter, closed pseudo-terminal)
    Failed,  // any other read error
};

struct SerialReadResult {
    SerialReadStatus status = SerialReadStatus::Failed;
    size_t count = 0;
    std::string error;
};

// Input lines as the port reports them; both false when the port has no modem lines.
struct ModemStatus {
    bool cts = false;
    bool dsr = false;
};

class SerialPortIf {
public:
    virtual ~SerialPortIf() = default;

    virtual const std::string& DevicePath() const = 0;
    // False with the reason when the port's state cannot be read or written; the port then keeps
    // the settings it had.
    virtual bool Apply(const SerialSettings& settings, std::string& error) = 0;
    // Waits until at least one byte is there, `stop` is raised or the line fails.
    virtual SerialReadResult ReadSome(uint8_t* buffer, size_t capacity, const StopSignal& stop) = 0;
    // Writes every byte or answers false with the reason; a line that accepts nothing for a
    // second counts as failed.
    virtual bool WriteAll(const uint8_t* data, size_t count, std::string& error) = 0;
    // The modem lines; a port without them (a pseudo-terminal) ignores these.
    virtual void SetRts(bool on) = 0;
    virtual void SetDtr(bool on) = 0;
    virtual ModemStatus ReadModemStatus() = 0;
};

// Opens "COMn" for the link. `triedPath` names what was tried (the device path, or "COMn" when
// no device belongs to the number) for the message that tells the user the port cannot be
// opened.
class SerialPortOpenerIf {
public:
    virtual ~SerialPortOpenerIf() = default;
    virtual std::unique_ptr<SerialPortIf> OpenComPort(unsigned portNumber, std::string& triedPath,
                                                      std::string& error) = 0;
};

} // namespace qor

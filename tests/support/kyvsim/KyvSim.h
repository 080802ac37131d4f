// The simulated target as one object with its own notion of time: bytes from the host go in
// with the time they arrived, answers come out when they are due. Due times model the reply
// latency, the line rate (the time each byte takes on the wire, 0 to answer at once) and the
// faults armed. The program around it (KyvSimLoop.cpp) moves the bytes between this object and
// a pseudo-terminal; tests can drive it directly.
//
// The monitor reads the line only between its replies. From the moment a command is complete
// until the last byte of its reply has gone out, what comes from the host waits in a receive
// buffer of MonitorReceiveBytes (--rx-buffer changes it); a byte that finds it full is lost, as
// a UART's overrun loses it. While the core runs the monitor is not there at all. A reset stops
// the core, forgets what waits, and brings the memories back to what they held at power-on
// (KyvSimMemory.h).
//
// With a board personality the simulated target also plays the debug-interface board and the
// start-up of the monitor: the answers to board bytes, resets by the board, a read-protected
// chip's unlock and erase exchanges, and the line speed on the target's side, which garbles every
// byte while it differs from the host's.
#pragma once
#include "tests/support/kyvsim/KyvSimBoard.h"
#include "tests/support/kyvsim/KyvSimChip.h"
#include "tests/support/kyvsim/KyvSimDecoder.h"
#include "tests/support/kyvsim/KyvSimFaults.h"
#include "tests/support/kyvsim/KyvSimMemory.h"
#include "tests/support/kyvsim/KyvSimQspi.h"
#include "tests/support/kyvsim/KyvSimSpi.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qor::kyvsim {

class KyvSim {
public:
    explicit KyvSim(const KyvSimChip& chip, const KyvSimBoardOptions& board = {});
    KyvSim(const KyvSim&) = delete;
    KyvSim& operator=(const KyvSim&) = delete;

    const KyvSimChip& Chip() const { return chip_; }
    KyvSimMemory& Memory() { return memory_; }
    const KyvSimDecoder& Decoder() const { return decoder_; }
    KyvSimCore& Core() { return decoder_.Core(); }
    KyvSimDriver& Driver() { return decoder_.Driver(); }
    KyvSimWyx& Wyx() { return decoder_.Wyx(); }
    KyvSimQspi& Qspi() { return qspi_; }
    KyvSimQspi& MpQspi() { return mpQspi_; }
    KyvSimSpi& Spi() { return spi_; }
    // The control command "halt": a running core stops and the monitor sends its stop reply.
    void Halt(double now);
    // The core is running the program: Tick runs its next slice.
    bool Executing() const { return decoder_.Executing(); }
    // Runs the next slice of the program; a stop sends the monitor's stop reply.
    void Tick(double now);

    void SetLatency(double milliseconds) { latency_ = milliseconds; }
    void SetByteTime(double milliseconds) { byteTime_ = milliseconds; }
    // The monitor's receive buffer in bytes (at least 1).
    void SetReceiveBuffer(size_t bytes) { receiveBuffer_ = bytes > 0 ? bytes : 1; }
    // Bytes from the host lost because the receive buffer was full.
    uint64_t Overruns() const { return overruns_; }
    // What the memories hold now is what a reset brings back (after a scenario's preloads).
    void KeepAsPowerOn() { memory_.KeepAsPowerOn(); }
    // Called with one line per decoded command (without its end).
    void SetTranscript(std::function<void(const std::string&)> sink) { transcript_ = std::move(sink); }

    void ArmFault(Fault fault);
    void ClearFaults();
    size_t ArmedFaults() const { return faults_.size(); }
    bool Dead() const { return dead_; }

    void Receive(uint8_t byte, double now);
    // The monitor starts again: a partial command is forgotten, a dead target lives again, and
    // the start-up acknowledge is sent.
    void Reset(double now);

    // The host's line speed as it set its port (0: unknown).
    void SetHostBaud(unsigned baud) { hostBaud_ = baud; }
    // The speed on the target's side of the board; 0 when it follows the host.
    unsigned LineBaud();
    // "host 115200 line 115200".
    std::string SpeedText();
    // Bytes lost on the way in because the speeds differed.
    uint64_t GarbledIn() const { return garbledIn_; }

    std::vector<uint8_t> TakeDue(double now);
    // When the next byte is due or the monitor next takes what waits in its buffer; a negative
    // value when nothing waits.
    double NextDue() const;
    // When to write next so that the bytes due within `window` of the next one go out together:
    // the due time of the last of them. No byte goes out before it is due, and the last byte of a
    // reply goes out when it is due; bytes before it may wait up to `window`.
    double BatchDue(double window) const;

private:
    struct Pending {
        double due;
        uint8_t byte;
    };
    struct Arrived {
        uint8_t byte;
        double at;
    };
    // `monitor`: the monitor sends it, and reads nothing until it has gone out.
    // `opcode`: the command the bytes answer; -1 for bytes that answer none.
    void Queue(const std::vector<uint8_t>& bytes, double ready, bool monitor, int opcode = -1);
    // A byte from the line reaches the monitor at `at`: taken at once, kept in the receive
    // buffer while the monitor is busy, or lost when that is full.
    void Arrive(uint8_t byte, double at);
    // The monitor takes what waits in its buffer until `until` or until a reply keeps it busy.
    void Drain(double until);
    void Process(uint8_t byte, double at);
    void Transcribe(double now, const std::string& text);
    // Board bytes and the secured chip's requests, taken between commands.
    bool TakeStartupByte(uint8_t byte, double now);
    // The chip starts again and its monitor announces itself from `due` on (a secured chip with
    // how many debug sessions it has used, a silent one not at all).
    void Restart(double now, double due, const std::string& why);
    bool Mismatched();
    // The command the host is sending as it left the host: faults are aimed at its bytes.
    void Track(uint8_t byte);
    bool Hits(const Fault& fault) const;
    uint64_t CommandsSince(const Fault& fault) const;

    KyvSimChip chip_;
    KyvSimMemory memory_;
    KyvSimDecoder decoder_;
    KyvSimQspi qspi_{memory_};
    KyvSimQspi mpQspi_{memory_, 104};
    KyvSimSpi spi_{chip_, memory_, decoder_.Driver().Serial()};
    double latency_ = 0;
    double byteTime_ = 0;
    double inputEnd_ = 0;
    double lastOutDue_ = 0;
    std::deque<Pending> out_;
    size_t receiveBuffer_;
    std::deque<Arrived> received_;
    double busyUntil_ = 0;
    uint64_t overruns_ = 0;
    std::vector<Fault> faults_;
    bool dead_ = false;
    uint64_t inBytes_ = 0;
    uint64_t inCommands_ = 0;
    std::array<uint64_t, 256> opcodeCommands_{};
    std::vector<uint8_t> lineCommand_;
    size_t linePosition_ = 0;
    uint8_t lineOpcode_ = 0;
    bool lineCommandEnds_ = false;
    uint64_t outBytes_ = 0;
    uint64_t outReplies_ = 0;
    // Replies by the opcode of the command they answer.
    std::array<uint64_t, 256> opcodeReplies_{};
    std::function<void(const std::string&)> transcript_;
    KyvSimBoard board_;
    unsigned hostBaud_ = 0;
    uint64_t garbledIn_ = 0;
    bool locked_ = false;
    bool unlocked_ = false;
    bool unlockAnswered_ = false;
    bool eraseStarted_ = false;
};

} // namespace qor::kyvsim

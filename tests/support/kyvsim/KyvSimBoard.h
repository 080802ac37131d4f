// The debug-interface board in front of the simulated chip (kyvsim --board): what it answers to
// the bytes addressed to the board itself (identification, acknowledge, close, the adapter's baud
// switch), whether it resets the target on the acknowledge, and the speed of the line on the
// target's side. The pseudo-terminal carries no modem lines, so board bytes are told from
// monitor bytes by value: none of them is an opcode.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvsim {

enum class BoardKind { None, Legacy, Usb2, Adapter, Usb3, QorcBoard };

struct KyvSimBoardOptions {
    BoardKind kind = BoardKind::None;
    int status = -1;         // status bits of the identification answer; -1: the board's own
    bool refuseBaud = false; // the fast baud rate is never taken up
};

// "legacy", "usb2", "adapter", "usb3", "cboard"; false for any other name.
bool ParseBoardKind(std::string_view name, BoardKind& kind);

class KyvSimBoard {
public:
    // The legacy board resets the target through a modem line the pseudo-terminal cannot carry; it
    // stands in by restarting the monitor this long after the identification byte, when the host
    // has stopped waiting for an identification answer.
    static constexpr double LegacyResetDelayMs = 400;
    static constexpr unsigned SlowBaud = 57600;
    static constexpr unsigned FastBaud = 115200;

    explicit KyvSimBoard(const KyvSimBoardOptions& options) : options_(options) {}

    bool Present() const { return options_.kind != BoardKind::None; }
    BoardKind Kind() const { return options_.kind; }
    bool RefusesBaud() const { return options_.refuseBaud; }

    struct Answer {
        std::vector<uint8_t> reply;
        bool resetTarget = false;
        double resetDelayMs = 0;
    };
    // True when `byte` was the board's; `answer` then says what the board does.
    bool Take(uint8_t byte, Answer& answer);

    // The adapter's own speed towards the host (0: it follows the host).
    unsigned AdapterBaud() const { return adapterBaud_; }

private:
    uint8_t Status() const;

    KyvSimBoardOptions options_;
    unsigned adapterBaud_ = SlowBaud;
};

} // namespace qor::kyvsim

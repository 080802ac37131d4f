// The line of a chip whose running program traces: the trace driver (target code the IDE copies
// behind the program, resources/target/trace-driver.inc) writes each record into its FIFO in
// memory, and while the program runs the chip sends what the driver left there to the host. The
// driver is found when the core enters it, by its header: word 0 and word 2 jumps (the two
// entries), word 1 its length, word 6 its FIFO size 0x0104; words 4 and 5 give the FIFO as the
// driver computes it. Only whole records are sent: the driver counts a record as unread once it
// is whole, and nothing is taken while the core is inside the driver (the send waits until the
// core has left it). The bytes sent leave the ring (the header's first unread byte moves on, its
// unread count becomes 0); each 0xAA goes out doubled, so that AA 55 stays the monitor's stop
// reply. What the program wrote since the last send stays in the FIFO when it stops, for the
// host to read there.
#pragma once
#include "tests/support/kyvsim/KyvSimMemory.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qor::kyvsim {

class KyvSimTraceLine {
public:
    explicit KyvSimTraceLine(KyvSimMemory& memory) : memory_(memory) {}
    // The core is about to run the word at `pc`: a trace driver entered there is remembered.
    void Entering(uint32_t pc);
    // The bytes the line sends now, the core at `pc`; they leave the driver's FIFO. Inside the
    // driver nothing is sent: the send is due once the core has left it.
    std::vector<uint8_t> Send(uint32_t pc);
    bool Due() const { return due_; }
    // A new program: no driver is known.
    void Forget() {
        driver_.reset();
        due_ = false;
    }

    static constexpr uint16_t FifoSizeWord = 0x0104;
    static constexpr uint32_t RingBytes = 512;
    static constexpr uint32_t HeaderWords = 4;

private:
    bool IsDriverAt(uint32_t address) const;

    KyvSimMemory& memory_;
    std::optional<uint32_t> driver_;
    uint32_t length_ = 0;
    bool due_ = false;
};

} // namespace qor::kyvsim

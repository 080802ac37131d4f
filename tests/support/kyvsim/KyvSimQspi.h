// The simulated QSPI controller with its flash: four registers R0-R3 at I/O 96, 100 or 104 and a
// window of external memory through which transfers move their data, with one NOR device on
// the low byte lane or a pair on both lanes.
//
// The controller reads a transfer from its registers as the host sets them (R0, R1, R2, R3) and
// starts it on the first access to the window: a read starts a command whose code is R0's low
// byte and answers one byte per lane and word; a write starts a command whose code is R0's high
// byte, with an address taken from the accessed word (R0's low byte 3 or 11) and data when R2
// has a data phase (bits 3-4), two bytes a word for a page program of a single device, else one
// byte per lane. R2 written with bit 10 clear, a new R0 or a write during a read transfer end
// it. R3 with bit 15 set turns memory-mapped reading on, and so does R2 written without bit 10
// while R3 has bit 15 (R0 to R2 written after R3); R3 then written without bit 15 makes it the
// transfer R0 to R2 describe. These readings of the registers are
// this model's assumptions, made to agree with the host's table of register values.
//
// The window: controller 96 below 0x40000000, 100 from there to 0xC0000000, 104 above (swapped
// 96/100 with "window swap"). Address lines above the device size are not decoded.
//
// The model takes over its registers and window with the first control command; until then they
// are plain I/O registers and memory.
//
// Control commands (after "qspi"; hex numbers unless noted):
//   controller N          decimal 96, 100 or 104 (default 100)
//   size BYTES            device size (default 1000000)
//   id B0 B1 ... B7       JEDEC id bytes
//   page BYTES, sector BYTES    page and erase unit (defaults 100 and 10000)
//   dual yes|no           a pair on both byte lanes
//   window swap|normal    swap the windows of 96 and 100
//   busy-polls N          status reads a program or erase stays busy (decimal, default 1)
//   never-ready           WIP is never cleared
//   error-bits HEX        status bits shown after the next program or erase
//   reg DEVICE CMD VALUE  a register by its read command (05, 35, 15) on device 0 or 1
//   mismatch              device 1's configuration register 1 differs from device 0's
//   registers-locked      writes of the status and configuration registers are taken and ignored
//   stuck-page ADDR       programming the page at device byte ADDR is ignored (both devices)
//   flip ADDR BIT         the bit of device 0's byte at ADDR reads inverted
//   poke DEVICE ADDR B..  device bytes written directly
//   dump DEVICE ADDR [N]  device bytes read
//   controller-busy yes|no  R2 bit 15 stays set
#pragma once
#include "tests/support/kyvsim/KyvSimMemory.h"
#include "tests/support/kyvsim/KyvSimQspiDevice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::kyvsim {

class KyvSimQspi {
public:
    // `controller`: the I/O register of R0 until a control command names another.
    explicit KyvSimQspi(KyvSimMemory& memory, int controller = 100);
    KyvSimQspi(const KyvSimQspi&) = delete;
    KyvSimQspi& operator=(const KyvSimQspi&) = delete;

    // "ok", the dumped bytes, or "error: " and the reason; `words` start after "qspi".
    std::string Control(const std::vector<std::string>& words);

    KyvSimQspiDevice& Device(int index) { return devices_[index & 1]; }

private:
    enum class Phase { Idle, Armed, Reading, Writing, Mapped };

    void Attach();
    void HookRegisters();
    bool InWindow(uint32_t address) const;
    uint32_t Offset(uint32_t address) const;
    std::optional<uint16_t> ReadWindow(uint32_t address);
    bool WriteWindow(uint32_t address, uint16_t value);
    void StartTransfer(uint8_t command);
    void EndTransfer();
    int Lanes() const { return dual_ ? 2 : 1; }

    KyvSimMemory& memory_;
    bool attached_ = false;
    std::array<KyvSimQspiDevice, 2> devices_;
    int controller_ = 100;
    bool dual_ = false;
    bool swapped_ = false;
    bool controllerBusy_ = false;
    std::array<uint16_t, 4> r_{};
    Phase phase_ = Phase::Idle;
};

} // namespace qor::kyvsim

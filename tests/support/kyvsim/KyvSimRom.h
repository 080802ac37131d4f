// The two routines of the chip's monitor ROM that a target program the host loads (the cache
// set-up program, the flash drivers) calls: the send routine, entered by a call with the byte in
// the low half of R0, puts it on the line and returns; the debug return, entered by a jump, gives
// the chip back to the monitor, which then reads commands again. Their addresses are the chip
// class's ROM entry points, the ones the host patches into the program. For a program of the host's
// own (a flash driver, whose header the host writes from word 0) the ROM always answers there;
// otherwise only code the host never wrote there is the ROM: a program loaded over such an address
// runs as itself.
//
// The addresses are the chip's own (KyvSimChip), kept apart from the host's table of ROM entry
// points, so that a host patching a wrong address into a program sees the program go astray.
#pragma once
#include "tests/support/kyvsim/KyvSimChip.h"

#include <cstdint>

namespace qor::kyvsim {

class KyvSimRom {
public:
    enum class Routine : uint8_t { None, SendByte, DebugReturn };

    explicit KyvSimRom(const KyvSimChip& chip) : sendByte_(chip.romSendByte), debugReturn_(chip.romDebugReturn) {}
    // The routine the core is about to enter at `address`.
    Routine At(uint32_t address) const;
    uint16_t SendByteAddress() const { return sendByte_; }
    uint16_t DebugReturnAddress() const { return debugReturn_; }

private:
    uint16_t sendByte_ = 0;
    uint16_t debugReturn_ = 0;
};

} // namespace qor::kyvsim

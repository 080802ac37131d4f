// The chip personalities of the simulated target: which command layouts its monitor reads
// (24-bit internal RAM addressed with bit 15 on QORCxxx chips, 16-bit operands on the QORAxxx
// DSP commands), whether it acknowledges at all, and how its internal flash is addressed.
#pragma once
#include "tests/support/kyvsim/KyvSimCache.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvsim {

struct KyvSimChip {
    std::string name;
    uint16_t family = 0;
    bool qorc = false;  // QORCxxx: 1024 x 24-bit IRAM, RdFuse, long DSP break operands
    bool qora = false;  // QORAxxx: 16-bit DSP operands
    bool noAck = false; // sends no acknowledge; counts in RdXtMem/WrXtMem
    // Internal flash written with word address and word count. Which chips do this is an
    // assumption to check on hardware; a scenario file can change it.
    bool wordFlash = false;
    // Where the words the flash command wrote also read back (QORB7x0: 0x0A000000); 0 nowhere else.
    uint32_t flashBase = 0;
    // QORCxxx: the code cache as the host's chip set-up configures it (none unless told).
    KyvSimCacheLayout cache;
    size_t iramWords = 256;
    unsigned iramBits = 16;
    // What the chip tells about itself: I/O 250 (package code; the model code on QORA43x chips)
    // and I/O 251 (silicon revision).
    uint16_t packageCode = 0;
    uint16_t revision = 1;

    // Where the monitor ROM's send routine and debug return are (KyvSimRom.h); 0 none.
    uint16_t romSendByte = 0;
    uint16_t romDebugReturn = 0;

    // Start-up personality (kyvsim options).
    bool silent = false;    // the monitor never announces itself after a reset
    uint8_t secured = 0;    // QORCxxx read protection: sent instead of the acknowledge (84 to 90)
    int unlockReply = 0xAC; // the answer to the unlock request; -1 none
    // A fault on the line: what becomes of each byte a target program sends through the monitor's
    // send routine (replaced by this byte, or -1 swallowed); SentAsIs leaves it alone.
    static constexpr int SentAsIs = -2;
    int sentByte = SentAsIs;
    int banks = -1; // 64K-word banks below 0x083F0000 (inclusive) that keep words; -1 all
    bool sdramNeverReady = false;
    int stuckIram = -1; // an internal-RAM word that keeps its value whatever is written
};

// Null when the name is not in the table (letter case ignored).
const KyvSimChip* FindChip(std::string_view name);
std::vector<std::string> ChipNames();

} // namespace qor::kyvsim

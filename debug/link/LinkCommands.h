// The single-word commands of the monitor: I/O registers, internal RAM (24-bit and addressed with
// bit 15 set on QORCxxx chips), external memory words (with a word count on the QORA42x chips),
// the DSP words, starting the Kyv core, and the QORCxxx fuses with the session key of a secured
// debug session. External words written mark their cache lines, which are dropped before the
// core runs again.
//
// Reads answer UnknownValue when they fail (ReadIo: 0xFFFFFFFF while the target is lost); writes
// answer whether the target acknowledged.
#pragma once
#include "debug/link/LinkFlash.h"
#include "debug/link/LinkProtocol.h"
#include "debug/link/LinkSession.h"

#include <array>
#include <cstdint>

namespace qor {

class LinkCommands {
public:
    LinkCommands(LinkSession& session, LinkProtocol& protocol, LinkFlash& flash)
        : session_(session), protocol_(protocol), flash_(flash) {}

    uint32_t ReadIo(uint8_t reg);
    bool WriteIo(uint8_t reg, uint16_t value);
    uint32_t ReadIram(uint16_t address);
    bool WriteIram(uint16_t address, uint32_t value);
    uint32_t ReadXtMem(uint16_t lo, uint16_t hi);
    uint32_t ReadXtMemAt(uint32_t address) {
        return ReadXtMem(static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16));
    }
    bool WriteXtMem(uint32_t address, uint16_t value);
    // Internal flash where the code mapping maps it, else external memory.
    bool WriteWord(uint32_t address, uint16_t value);
    // DSP words. QORAxxx chips take 16-bit operands and answer words; the others 24-bit values.
    uint32_t ReadDsp(uint16_t a, uint16_t b);
    bool WriteDsp(uint16_t a, uint16_t b, uint32_t value);
    uint32_t SetDspBreak(uint16_t a, uint8_t b);
    uint32_t WaitDspBreak(uint16_t a, uint8_t b);
    uint32_t ReadDspBreakData(uint16_t a, uint8_t b);
    bool Go(uint16_t start);
    bool GoRun();

    // Rewrites the tag word of every way of each line written since the core last ran.
    void InvalidateDirtyCacheLines();

    // QORCxxx only (0 on other chips and while the target is lost).
    uint32_t ReadFuse(uint8_t index);
    // The key of the first unused session; false when every session is used up or a read failed.
    // The key's bytes never reach the capture.
    bool ReadFuseKey(std::array<uint16_t, monitor::SessionKeyWords>& key);
    bool LoadSessionKey(const std::array<uint16_t, monitor::SessionKeyWords>& key);

private:
    bool WriteXtMemMarking(uint32_t address, uint16_t value, bool mark);
    bool FindSessionWithKey(int& session);

    LinkSession& session_;
    LinkProtocol& protocol_;
    LinkFlash& flash_;
};

} // namespace qor

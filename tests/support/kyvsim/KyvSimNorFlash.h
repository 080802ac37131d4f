// A simulated 16-bit parallel NOR flash on the external bus. It reads the command cycles real
// parts take: the two-cycle unlock at offsets 0x555/0x2AA of the 2048-word block the command
// goes to (so relative to any command base), autoselect, the CFI query, word program, buffer
// program and sector or chip erase; and the status-register set (read array FF, read status 70,
// clear status 50, program 40/10, block erase 20+D0). A program or erase keeps the part busy for
// a few reads: data polling shows the complement of bit 7 and a toggling bit 6, and a failed
// operation raises bit 5 (and bit 3 for an erase) until the part is reset; a part with the
// status-register set shows its status instead (bit 7 ready, bit 5 erase failed, bit 4 program
// failed) until it is put back into read-array mode.
//
//   nor attach MFR DEV REGIONS [option]...   (hex) REGIONS: COUNTxWORDS,... from offset 0 up
//       cfi                  answers the CFI query
//       cfi-reversed         its CFI table lists the regions from the top down
//       status               reports completion in its status register
//       buffer N             write-buffer words (CFI and buffer program)
//       busy N               reads that show busy after a program or erase (default 2)
//       id IDX:VAL           a further autoselect word
//       at LINK:OFFSET:N     the device's words OFFSET.. answer at LINK.. (default 0:0:all);
//                            may be given several times
//       when REG:MASK:VALUE  the window given last answers only while the I/O register's
//                            MASK bits hold VALUE (a chip that switches its bus windows)
//   nor fault stuck-sector ADDR | stuck-page ADDR | flip ADDR MASK | clear
//   nor set ADDR WORD...     device words (by device offset)
//   nor dump ADDR [N]        device words as stored
//   nor state                array, autoselect, cfi, status, busy or failed
#pragma once
#include "tests/support/kyvsim/KyvSimBusDevice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor::kyvsim {

class KyvSimNorFlash : public KyvSimBusDevice {
public:
    // Reads an I/O register as the chip holds it.
    using IoPeek = std::function<uint16_t(uint8_t reg)>;

    // Null with the reason when the attach words cannot be read.
    static std::unique_ptr<KyvSimNorFlash> Make(const std::vector<std::string>& words, IoPeek io, std::string& error);

    bool Read(uint32_t address, uint16_t& value) override;
    bool Write(uint32_t address, uint16_t value) override;
    std::string Control(const std::vector<std::string>& words) override;

private:
    enum class Mode { Array, Autoselect, Cfi, Status, Busy, Failed };
    enum class Cycle {
        Idle,
        Unlocked1,
        Unlocked2,
        EraseSetup,
        EraseUnlocked1,
        EraseUnlocked2,
        BufferCount,
        BufferData,
        BufferConfirm,
        WordProgram,
        BlockErase,
        LockSetup
    };
    struct Window {
        uint32_t link;
        uint32_t offset;
        uint32_t words;
        int reg = -1; // with `when`: the register, its mask and the value the bits must hold
        uint16_t mask = 0;
        uint16_t value = 0;
    };

    bool Offset(uint32_t address, uint32_t& offset) const;
    uint16_t Cell(uint32_t offset) const;
    void BuildCfi(const std::vector<std::pair<uint32_t, uint32_t>>& regions, bool reversed);
    // The range of the sector holding `offset`.
    std::pair<uint32_t, uint32_t> Sector(uint32_t offset) const;
    bool PageStuck(uint32_t offset) const;
    void Program(const std::vector<std::pair<uint32_t, uint16_t>>& words);
    void Erase(uint32_t first, uint32_t end);
    void Command(uint32_t offset, uint16_t value);
    uint16_t BusyWord(uint32_t offset);

    uint32_t size_ = 0;
    std::vector<uint32_t> sectors_; // boundaries, the last one the end
    std::vector<Window> windows_;
    IoPeek io_;
    std::array<uint16_t, 64> ids_{};
    std::array<uint16_t, 128> cfi_{};
    bool hasCfi_ = false;
    bool statusSet_ = false;
    uint32_t buffer_ = 0;
    uint32_t busyReads_ = 2;
    std::unordered_map<uint32_t, uint16_t> cells_;

    Mode mode_ = Mode::Array;
    Cycle cycle_ = Cycle::Idle;
    // The operation under way: the words it programs (for the polled bit 7) and whether it is an
    // erase, whether it failed, and the reads left before it ends.
    std::unordered_map<uint32_t, uint16_t> pending_;
    uint16_t lastWord_ = 0xFFFF;
    bool erasing_ = false;
    bool failed_ = false;
    uint32_t busyLeft_ = 0;
    bool toggle_ = false;
    uint16_t status_ = 0x80;
    uint32_t bufferLeft_ = 0;
    uint32_t bufferSector_ = 0;
    std::vector<std::pair<uint32_t, uint16_t>> loaded_;

    std::set<uint32_t> stuckSectors_;
    std::set<uint32_t> stuckPages_;
    std::unordered_map<uint32_t, uint16_t> flips_;
};

} // namespace qor::kyvsim

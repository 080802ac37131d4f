// The simulated NAND controller with an ONFI NAND flash behind it. The controller's registers
// answer at 0x0A008000 + n: writing 1 to register 2 runs the command in register 10 (FF reset,
// 70 read status, EC read parameter page, 60 erase block, 80 program page, 00 read page) on the
// row in registers 15 and 26, and sets the done bit (1) of register 0, with bit 2 for a page the
// ECC cannot correct; register 24 reads the controller's error flags. Page data pass through the
// data window, 1024 words at 0x80000000 and at 0x40000000. The part holds its pages of 1024
// words and a spare area of 64 bytes each; only block 0 is ever expected to be written, so an
// erase or program beyond it is refused and counted.
//
// The controller keeps an ECC for each 512-byte sector of a page in the spare-area bytes that
// registers 18 and 19 name (page byte offsets, three bytes a sector, as the host's reset sets
// them: 2060 to 2072): a program writes it, a page read checks it, corrects a sector with one
// wrong bit in what it hands out, and reports bit 2 for a sector with more (or a damaged ECC).
//
//   nand attach [bus16] [pages N]   (hex) pages per block, default 4
//   nand fault stuck-page ROW | flip ROW WORD BIT | not-onfi | never-done [ROW] | slow-program N |
//              clear                 flip: that bit of the page goes wrong once it is programmed;
//                                    never-done ROW: only a program or read of that page;
//                                    slow-program: (hex) status reads that show busy after each
//                                    page program
//   nand dump ADDR [N]               words of the part by word address (row = ADDR >> 10), as
//                                    stored (wrong bits included)
//   nand spare ROW                   the page's 64 spare bytes
//   nand corrected                   bits the ECC corrected so far
//   nand beyond                      operations refused beyond block 0
#pragma once
#include "tests/support/kyvsim/KyvSimBusDevice.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor::kyvsim {

class KyvSimNandFlash : public KyvSimBusDevice {
public:
    static std::unique_ptr<KyvSimNandFlash> Make(const std::vector<std::string>& words, std::string& error);

    bool Read(uint32_t address, uint16_t& value) override;
    bool Write(uint32_t address, uint16_t value) override;
    std::string Control(const std::vector<std::string>& words) override;

private:
    void Run();
    void ParameterPage();
    uint16_t Word(uint32_t row, uint32_t index) const;
    uint8_t SpareByte(uint32_t row, uint32_t index) const;
    uint32_t EccSectors() const;
    bool Correct(uint32_t row);

    bool bus16_ = false;
    uint32_t pagesPerBlock_ = 4;
    std::array<uint16_t, 32> registers_{};
    std::array<uint16_t, 1024> window_{};
    std::map<uint32_t, std::vector<uint16_t>> pages_;
    std::map<uint32_t, std::vector<uint8_t>> spares_;
    uint16_t status_ = 0xE0;
    uint32_t slowProgram_ = 0;
    uint32_t busyReads_ = 0;  // status reads left that show the part busy
    uint16_t errorFlags_ = 0; // register 24 as read
    uint32_t beyond_ = 0;
    std::set<uint32_t> stuckRows_;
    // (row, bit number in the page)
    std::set<std::pair<uint32_t, uint32_t>> flips_;
    uint32_t corrected_ = 0;
    bool notOnfi_ = false;
    bool neverDone_ = false;
    std::optional<uint32_t> neverDoneRow_;
};

} // namespace qor::kyvsim

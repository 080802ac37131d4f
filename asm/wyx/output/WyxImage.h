// The image of a Wyx program: one cell per 24-bit word of program RAM. A cell holding the
// unwritten marker has not been written since the last reset, which is how the word emitter
// finds overlapping data. After pass 2 the image is cut to the program size and the marker
// byte cleared, leaving exactly the words the Kyv code carries.
#pragma once
#include "asm/wyx/front/WyxProgramRam.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

class WyxImage {
public:
    static constexpr uint32_t UnwrittenCell = 0x8E000000;
    static constexpr int32_t ResetCells = 4096;
    static constexpr int32_t RamWords = WyxRamWords;

    WyxImage() { Reset(); }

    // ResetCells unwritten cells.
    void Reset();
    int32_t Size() const { return static_cast<int32_t>(cells_.size()); }
    bool IsWritten(int32_t address) const;
    // Stores the word in a cell of the image (nothing outside it); true when the cell had been
    // written before (the new word stands).
    bool Write(int32_t address, uint32_t word);
    uint32_t Cell(int32_t address) const { return cells_[static_cast<std::size_t>(address)]; }
    const std::vector<uint32_t>& Cells() const { return cells_; }

    // Keeps the first size cells (size taken within 0 and the present cell count, so that a
    // wild program size can never grow the image) and clears the top byte of each, so that
    // unwritten cells read as 0.
    void CutTo(int32_t size);
    // Each cell as three bytes, low byte first.
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint32_t> cells_;
};

} // namespace qor

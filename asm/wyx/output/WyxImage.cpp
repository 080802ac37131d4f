// The Wyx image cells; see WyxImage.h.
#include "asm/wyx/output/WyxImage.h"

#include <algorithm>

namespace qor {

// Holds program words in cells whose top byte separates unwritten from written: a reset sets the
// marker, a write replaces it and tells whether a word was there before, and the cut to the
// program size clears it.
void WyxImage::Reset() {
    cells_.assign(static_cast<size_t>(ResetCells), UnwrittenCell);
}

bool WyxImage::IsWritten(int32_t address) const {
    return address >= 0 && address < Size() && cells_[static_cast<size_t>(address)] != UnwrittenCell;
}

bool WyxImage::Write(int32_t address, uint32_t word) {
    if (address < 0 || address >= Size())
        return false;
    const bool overwritten = IsWritten(address);
    cells_[static_cast<size_t>(address)] = word;
    return overwritten;
}

// Afterwards each remaining cell counts as written, because a cleared cell no longer equals the
// marker.
void WyxImage::CutTo(int32_t size) {
    cells_.resize(static_cast<size_t>(std::clamp(size, 0, Size())));
    for (uint32_t& cell : cells_)
        cell &= 0xFFFFFF;
}

std::vector<uint8_t> WyxImage::Bytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(cells_.size() * 3);
    // The cell 0x123456 gives the bytes 56 34 12.
    for (const uint32_t cell : cells_) {
        bytes.push_back(static_cast<uint8_t>(cell));
        bytes.push_back(static_cast<uint8_t>(cell >> 8));
        bytes.push_back(static_cast<uint8_t>(cell >> 16));
    }
    return bytes;
}

} // namespace qor

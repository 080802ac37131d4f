// Lines packed in blocks, found by offsets.
#include "asm/object/PackedLines.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace qor {

void PackedLines::AddBlock(size_t needed) {
    // A store that kept only its last lines fills its blocks again before it adds one.
    while (nextBlock_ < blocks_.size()) {
        const Block& block = blocks_[nextBlock_++];
        if (block.size >= needed) {
            used_ = block.start;
            end_ = block.start + block.size;
            return;
        }
    }
    // Each block doubles the last up to a limit; a longer line gets a block of its own size.
    const size_t next = blocks_.empty() ? FirstBlockSize : std::min(lastBlockSize_ * 2, LargestBlockSize);
    const size_t size = std::max(next, needed);
    const size_t slots = (size + SlotSize - 1) / SlotSize;
    const size_t start = slots_.size() * SlotSize;
    if (start + slots * SlotSize - 1 > std::numeric_limits<uint32_t>::max())
        throw std::length_error("packed lines past 4 GiB");
    // Left uncleared: only written bytes are ever read, and clearing touched every page twice.
    blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size), start, size});
    nextBlock_ = blocks_.size();
    for (size_t slot = 0; slot < slots; ++slot)
        slots_.push_back(blocks_.back().text.get() + slot * SlotSize);
    lastBlockSize_ = size;
    used_ = start;
    end_ = start + size;
}

void PackedLines::Set(size_t index, std::string_view text) {
    char* at = Place(lines_[index]);
    if (text.size() <= LengthOf(at)) {
        // The length keeps the form it had, so the text stays where it is (it may be a part of
        // this very line).
        const size_t header = static_cast<size_t>(TextOf(at) - at);
        if (!text.empty())
            std::memmove(at + header, text.data(), text.size());
        WriteLength(at, text.size(), header);
        return;
    }
    const uint32_t offset = Append(text);
    lines_[index] = offset;
}

void PackedLines::KeepLast(size_t n) {
    // The kept lines may lie in any block: copied out before the blocks are filled again.
    const size_t first = Count() - n;
    std::string kept;
    std::vector<size_t> lengths;
    for (size_t i = first; i < Count(); ++i) {
        kept += (*this)[i];
        lengths.push_back((*this)[i].size());
    }
    lines_.clear();
    nextBlock_ = 0;
    used_ = 0;
    end_ = 0;
    size_t at = 0;
    for (size_t length : lengths) {
        Add(std::string_view(kept).substr(at, length));
        at += length;
    }
}

void PackedLines::Reset() {
    lines_.clear();
    blocks_.clear();
    nextBlock_ = 0;
    slots_.clear();
    lastBlockSize_ = 0;
    used_ = 0;
    end_ = 0;
}

} // namespace qor

// Lines of text kept in a few large character blocks, each line its length and its text in them
// and the 4-byte offset of that place. The listing and the object text of a large source run to
// hundreds of thousands of lines; one heap string per line made adding them the costliest part
// of writing the listing, and a pointer per line held a sixth of a listing's room. Blocks never
// move once written, so adding a line copies nothing written before.
#pragma once
#include "common/BlockArray.h"
#include "common/IndexIterator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class PackedLines {
public:
    using Iterator = IndexIterator<PackedLines, std::string_view, std::string_view>;

    size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    // Const: assigning to a line read this way would change a copy only; Set changes the line.
    const std::string_view operator[](size_t index) const {
        const char* at = Place(lines_[index]);
        return std::string_view(TextOf(at), LengthOf(at));
    }
    const std::string_view Last() const { return (*this)[lines_.size() - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, lines_.size()); }

    // The text may be a line of this store. Inline: the listing adds a line for every statement.
    void Add(std::string_view text) { lines_.emplace_back(Append(text)); }
    // Replaces a line; a longer text goes to the end of the store, a shorter one stays in place.
    void Set(size_t index, std::string_view text);
    // Reserves room for the offsets of n lines (never shrinks).
    void SetCapacity(size_t n) { lines_.reserve(n); }
    // Forgets all lines but the last n; the blocks stay and are filled again from the first.
    void KeepLast(size_t n);
    // Drops every line and the blocks of their text.
    void Reset();
    std::vector<std::string> ToStrings() const { return {begin(), end()}; }

private:
    static constexpr size_t FirstBlockSize = 4096;
    static constexpr size_t LargestBlockSize = size_t{1} << 20;
    // Offsets count in slots: a block begins at the start of a slot and takes as many slots as
    // it has bytes for, so that an offset finds its block in one step.
    static constexpr unsigned SlotBits = 16;
    static constexpr size_t SlotSize = size_t{1} << SlotBits;
    // The offsets of the lines, in blocks of 64 KiB at most: a large listing leaves no doubled
    // array half empty.
    static constexpr size_t FirstOffsets = 1024;
    static constexpr size_t LargestOffsets = 16384;

    // A line's length goes in front of its text: one byte below LongLength, else LongLength
    // and the length's bytes.
    static constexpr unsigned char LongLength = 0xFF;
    static constexpr size_t LongHeader = 1 + sizeof(size_t);

    static size_t HeaderSize(size_t length) { return length < LongLength ? 1 : LongHeader; }
    static size_t LengthOf(const char* at) {
        if (static_cast<unsigned char>(*at) != LongLength)
            return static_cast<unsigned char>(*at);
        size_t length = 0;
        std::memcpy(&length, at + 1, sizeof length);
        return length;
    }
    static const char* TextOf(const char* at) {
        return at + (static_cast<unsigned char>(*at) == LongLength ? LongHeader : 1);
    }
    // Writes the length in front of the text in the form of the given header size.
    static char* WriteLength(char* at, size_t length, size_t header) {
        if (header == 1) {
            *at = static_cast<char>(length);
            return at + 1;
        }
        *at = static_cast<char>(LongLength);
        std::memcpy(at + 1, &length, sizeof length);
        return at + LongHeader;
    }
    const char* Place(uint32_t offset) const { return slots_[offset >> SlotBits] + (offset & (SlotSize - 1)); }
    char* Place(uint32_t offset) { return slots_[offset >> SlotBits] + (offset & (SlotSize - 1)); }
    // Starts a block with room for at least the given bytes.
    void AddBlock(size_t needed);
    // Copies the length and the text after the last line written and returns their offset.
    uint32_t Append(std::string_view text) {
        const size_t header = HeaderSize(text.size());
        const size_t needed = header + text.size();
        if (end_ - used_ < needed)
            AddBlock(needed);
        const auto offset = static_cast<uint32_t>(used_);
        // Blocks never move, so a text taken from this store is still in place here.
        char* textAt = WriteLength(Place(offset), text.size(), header);
        if (!text.empty())
            std::memcpy(textAt, text.data(), text.size());
        used_ += needed;
        return offset;
    }

    struct Block {
        std::unique_ptr<char[]> text;
        size_t start; // the offset of its first byte
        size_t size;
    };
    std::vector<Block> blocks_;
    // The block that AddBlock fills next when it is large enough; blocks_.size() for a new one.
    size_t nextBlock_ = 0;
    // The start of each slot in the block that holds it.
    std::vector<char*> slots_;
    size_t lastBlockSize_ = 0;
    // The offsets of the next free byte and of the end of the last block.
    size_t used_ = 0;
    size_t end_ = 0;
    // Where each line's length and text lie.
    BlockArray<uint32_t, FirstOffsets, LargestOffsets> lines_;
};

} // namespace qor

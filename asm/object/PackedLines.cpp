// Lines packed in blocks.
#include "asm/object/PackedLines.h"

#include <algorithm>

namespace qor {

char* PackedLines::WriteLength(char* at, size_t length, size_t header) {
    if (header == 1) {
        *at = static_cast<char>(length);
        return at + 1;
    }
    *at = static_cast<char>(LongLength);
    std::memcpy(at + 1, &length, sizeof length);
    return at + LongHeader;
}

char* PackedLines::Append(std::string_view text) {
    const size_t header = HeaderSize(text.size());
    const size_t needed = header + text.size();
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < needed) {
        // Each block doubles the last up to a limit; a longer line gets a block of its own size.
        const size_t next = blocks_.empty() ? FirstBlockSize : std::min(blocks_.back().size * 2, LargestBlockSize);
        const size_t size = std::max(next, needed);
        // Left uncleared: only written bytes are ever read, and clearing touched every page twice.
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size), size, 0});
    }
    Block& block = blocks_.back();
    char* at = block.data.get() + block.used;
    // Blocks never move, so a text taken from this store is still in place here.
    char* textAt = WriteLength(at, text.size(), header);
    if (!text.empty())
        std::memcpy(textAt, text.data(), text.size());
    block.used += needed;
    return at;
}

void PackedLines::Add(std::string_view text) {
    lines_.push_back(Append(text));
}

void PackedLines::Set(size_t index, std::string_view text) {
    char*& at = lines_[index];
    if (text.size() <= LengthOf(at)) {
        // The length keeps the form it had, so the text stays where it is (it may be a part of
        // this very line).
        const size_t header = static_cast<size_t>(TextOf(at) - at);
        if (!text.empty())
            std::memmove(at + header, text.data(), text.size());
        WriteLength(at, text.size(), header);
        return;
    }
    at = Append(text);
}

void PackedLines::SetCapacity(size_t n) {
    if (n > lines_.capacity())
        lines_.reserve(n);
}

void PackedLines::Reset() {
    lines_.clear();
    blocks_.clear();
}

} // namespace qor

// Lines packed in blocks.
#include "asm/object/PackedLines.h"

#include <algorithm>
#include <cstring>

namespace qor {

char* PackedLines::Append(std::string_view text) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < text.size()) {
        // Each block doubles the last up to a limit; a longer line gets a block of its own size.
        const size_t next = blocks_.empty() ? FirstBlockSize : std::min(blocks_.back().size * 2, LargestBlockSize);
        const size_t size = std::max(next, text.size());
        // Left uncleared: only written bytes are ever read, and clearing touched every page twice.
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size), size, 0});
    }
    Block& block = blocks_.back();
    char* at = block.data.get() + block.used;
    // Blocks never move, so a text taken from this store is still in place here.
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    block.used += text.size();
    return at;
}

void PackedLines::Add(std::string_view text) {
    char* at = Append(text);
    spans_.push_back(Span{at, text.size()});
}

void PackedLines::Set(size_t index, std::string_view text) {
    Span& span = spans_[index];
    if (text.size() <= span.length) {
        if (!text.empty())
            std::memmove(span.data, text.data(), text.size());
        span.length = text.size();
        return;
    }
    span.data = Append(text);
    span.length = text.size();
}

void PackedLines::SetCapacity(size_t n) {
    if (n > spans_.capacity())
        spans_.reserve(n);
}

void PackedLines::Reset() {
    spans_.clear();
    blocks_.clear();
}

} // namespace qor

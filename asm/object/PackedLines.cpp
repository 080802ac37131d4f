// Lines packed in one buffer.
#include "asm/object/PackedLines.h"

#include <cstring>
#include <functional>

namespace qor {

size_t PackedLines::Append(std::string_view text) {
    const size_t offset = text_.size();
    const char* data = text.data();
    const bool inside = !text.empty() && std::less_equal<const char*>()(text_.data(), data) &&
                        std::less<const char*>()(data, text_.data() + text_.size());
    if (inside) {
        // Growing the buffer would move the text away under us; copy it from its offset.
        const size_t from = static_cast<size_t>(data - text_.data());
        text_.resize(offset + text.size());
        std::memmove(text_.data() + offset, text_.data() + from, text.size());
    } else {
        text_.append(text);
    }
    return offset;
}

void PackedLines::Add(std::string_view text) {
    const size_t offset = Append(text);
    spans_.push_back(Span{offset, text.size()});
}

void PackedLines::Set(size_t index, std::string_view text) {
    Span& span = spans_[index];
    if (text.size() <= span.length) {
        if (!text.empty())
            std::memmove(text_.data() + span.offset, text.data(), text.size());
        span.length = text.size();
        return;
    }
    const size_t offset = Append(text);
    Span& moved = spans_[index];
    moved.offset = offset;
    moved.length = text.size();
}

void PackedLines::SetCapacity(size_t n, size_t meanLength) {
    if (n > spans_.capacity())
        spans_.reserve(n);
    if (n * meanLength > text_.capacity())
        text_.reserve(n * meanLength);
}

void PackedLines::Reset() {
    text_.clear();
    spans_.clear();
}

} // namespace qor

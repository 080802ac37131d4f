// Placing a line's text in the object or in a heap block.
#include "common/LineText.h"

#include <limits>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace qor {

void LineText::InitHeap(std::string_view text) {
    if (text.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a source line longer than 4 GiB");
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    const auto size = static_cast<uint32_t>(text.size());
    std::memcpy(bytes_, &block, sizeof block);
    std::memcpy(bytes_ + sizeof block, &size, sizeof size);
    bytes_[InlineCapacity] = static_cast<char>(HeapMark);
}

LineText& LineText::operator=(LineText&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.SetInlineSize(0);
    }
    return *this;
}

LineText& LineText::assign(std::string_view text) {
    // The new text is built before the old one goes: the text may be a part of it.
    LineText fresh(text);
    return *this = std::move(fresh);
}

void LineText::Prepend(char c) {
    std::string joined;
    joined.reserve(size() + 1);
    joined += c;
    joined += View();
    assign(joined);
}

std::ostream& operator<<(std::ostream& out, const LineText& text) {
    return out << text.View();
}

} // namespace qor

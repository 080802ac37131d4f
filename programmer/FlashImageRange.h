// The words of the loaded image one operation writes or checks: [offset, end) of `words`, with
// the device address they go to taken from the context's memory window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor {

struct FlashImageRange {
    std::span<const uint16_t> words;
    size_t offset = 0;
    size_t end = 0;

    // The words of the range; empty when the range does not lie inside the buffer.
    std::span<const uint16_t> Words() const {
        if (offset >= end || end > words.size())
            return {};
        return words.subspan(offset, end - offset);
    }
};

} // namespace qor

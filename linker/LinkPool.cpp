// The link's memory pool: 64 KiB zeroed blocks cut from their end downwards; large requests get
// a zeroed heap block of their own. Requests are rounded to 8 bytes (not 4) so that records
// holding pointers stay aligned on 64-bit machines.
#include "linker/LinkPool.h"

#include <cstring>

namespace qor::kyvbind {

void* LinkPool::Alloc(size_t bytes) {
    ++allocations_;
    const size_t rounded = (bytes + 7u) & ~size_t{7};
    if (rounded > LargeRequest) {
        blocks_.push_back(std::make_unique<unsigned char[]>(rounded)); // value-initialised: zeroed
        heapBytes_ += static_cast<uint32_t>(rounded);
        return blocks_.back().get();
    }
    if (current_ == nullptr || rounded > remaining_) {
        blocks_.push_back(std::make_unique<unsigned char[]>(BlockBytes));
        heapBytes_ += static_cast<uint32_t>(BlockBytes);
        current_ = blocks_.back().get();
        remaining_ = BlockBytes - BlockHeader;
    }
    remaining_ -= rounded;
    return current_ + BlockHeader + remaining_;
}

char* LinkPool::CopyText(const char* text, size_t length) {
    if (length >= SIZE_MAX / 2)
        throw std::bad_alloc();
    char* copy = static_cast<char*>(Alloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace qor::kyvbind

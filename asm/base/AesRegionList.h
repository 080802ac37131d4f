// The regions of an image that the build encrypts with the project key, as $AESREGION
// declares them; at most 16.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace qor {

struct AesRegion {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t third = 0;
    uint32_t fourth = 0;
    uint8_t flag = 0;
};

class AesRegionList {
public:
    static constexpr int MaxRegions = 16;

    // False, with nothing changed, when the list is full.
    bool Add(uint32_t start, uint32_t end, uint32_t third, uint32_t fourth, uint8_t flag);
    void Clear() { count_ = 0; }
    int Count() const { return count_; }
    const AesRegion& operator[](int index) const { return entries_[static_cast<size_t>(index)]; }

private:
    int count_ = 0;
    std::array<AesRegion, MaxRegions> entries_{};
};

} // namespace qor

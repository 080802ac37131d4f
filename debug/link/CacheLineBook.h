// The QORCxxx code cache in CACHE mode as the host keeps it: the layout the chip set-up gave it
// (ways, tag base, the tag word that leaves a line of each way invalid) and the lines written
// since the core last ran. External words written while the core is halted may sit stale in the
// cache, so those lines are dropped before the core runs again; block writes leave the cache
// just as stale as single words, so they mark their lines too.
#pragma once
#include "debug/link/MonitorProtocol.h"
#include "debug/link/TargetLinkTraits.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace qor {

class CacheLineBook {
public:
    using Tags = std::array<uint16_t, monitor::MaxCacheWays>;

    // Ways are clamped to 0..MaxCacheWays.
    void SetLayout(int ways, uint32_t tagBase, const Tags& tags);
    int Ways() const { return ways_; }
    uint32_t TagBase() const { return tagBase_; }
    uint16_t Tag(int way) const { return tags_[static_cast<size_t>(way)]; }
    // The tag word of `line` in `way`.
    uint32_t TagAddress(uint32_t line, int way) const {
        return tagBase_ + line + monitor::CacheWayStride * static_cast<uint32_t>(way);
    }

    // Marks the lines of the words written, when the chip caches and the words are cached.
    void Mark(const TargetLinkTraits& traits, uint32_t address, size_t count);
    bool Dirty(uint32_t line) const { return dirty_.test(line % monitor::CacheLines); }
    void Clean(uint32_t line) { dirty_.reset(line % monitor::CacheLines); }
    void CleanAll() { dirty_.reset(); }

private:
    std::bitset<monitor::CacheLines> dirty_;
    int ways_ = 0;
    uint32_t tagBase_ = 0;
    Tags tags_{};
};

} // namespace qor

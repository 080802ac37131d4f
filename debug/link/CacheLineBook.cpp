/*
 * Keeps the cache layout and marks the lines that host writes touch. Line numbers wrap at
 * CacheLines, so distant addresses can share one dirty bit; words at or above cachedLimit mark
 * nothing.
 */
#include "debug/link/CacheLineBook.h"

#include <algorithm>

namespace qor {

using namespace monitor;

void CacheLineBook::SetLayout(int ways, uint32_t tagBase, const Tags& tags) {
    ways_ = std::clamp(ways, 0, MaxCacheWays);
    tagBase_ = tagBase;
    tags_ = tags;
}

void CacheLineBook::Mark(const TargetLinkTraits& traits, uint32_t address, size_t count) {
    if (!traits.Caches())
        return;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = address + static_cast<uint32_t>(i);
        if (word < traits.cachedLimit)
            dirty_.set((word / CacheLineWords) % CacheLines);
    }
}

} // namespace qor

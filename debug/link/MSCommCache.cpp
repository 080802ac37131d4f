// The QORCxxx code cache in CACHE mode: external words written while the core is halted may sit
// stale in the cache, so every line written since the core last ran is dropped (its tag word
// rewritten in every way) before the core runs again. Block writes leave the cache just as stale
// as single words, so they mark their lines too.
#include "debug/link/MSComm.h"

namespace qor {

using namespace monitor;

void MSComm::MarkCacheLines(uint32_t address, size_t count) {
    if (!traits_.Caches())
        return;
    for (size_t i = 0; i < count; ++i) {
        uint32_t word = address + static_cast<uint32_t>(i);
        if (word < traits_.cachedLimit)
            dirtyLines_.set((word / CacheLineWords) % CacheLines);
    }
}

void MSComm::InvalidateDirtyCacheLines() {
    if (!traits_.IsQorC())
        return;
    for (uint32_t line = 0; line < CacheLines; ++line) {
        if (!dirtyLines_.test(line))
            continue;
        dirtyLines_.reset(line);
        for (int way = 0; way < cacheWays_; ++way) {
            uint32_t tag = tagBase_ + line + CacheWayStride * static_cast<uint32_t>(way);
            // Tag words lie above the cached range; they never mark a line themselves.
            if (!WriteXtMemMarking(tag, tags_[static_cast<size_t>(way)], false))
                return;
        }
    }
}

} // namespace qor

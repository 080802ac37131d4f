// The QORCxxx code cache in CACHE mode: external words written while the core is halted may sit
// stale in the cache, so every line written since the core last ran is dropped (its tag word
// rewritten in every way) before the core runs again.
#include "debug/link/MSComm.h"

namespace qor {

using namespace monitor;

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

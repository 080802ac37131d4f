/*
 * Tracks which code cache lines the host has yet to invalidate. Written sorts each address into
 * cached code, tag word or neither, and keeps one bit per way for each stale line. Run hands back
 * the count of lines left over and starts afresh.
 */
#include "tests/support/kyvsim/KyvSimCache.h"

#include "debug/link/MonitorProtocol.h"

#include "tests/support/kyvsim/KyvSimNumbers.h"

namespace qor::kyvsim {

// The layout is filled in only after all three fields have been read, so a failed call leaves it
// unchanged.
bool ParseCacheLayout(const std::string& text, KyvSimCacheLayout& layout) {
    size_t first = text.find(','), second = text.find(',', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return false;
    uint32_t ways = 0, tagBase = 0, limit = 0;
    const std::string_view all = text;
    if (!ParseDecimalWord(all.substr(0, first), ways) ||
        !ParseHexWord(all.substr(first + 1, second - first - 1), tagBase) ||
        !ParseHexWord(all.substr(second + 1), limit) || ways < 1 || ways > monitor::MaxCacheWays)
        return false;
    layout.ways = static_cast<int>(ways);
    layout.tagBase = tagBase;
    layout.cachedLimit = limit;
    return true;
}

void KyvSimCache::Written(uint32_t address) {
    if (!Active())
        return;
    if (address < layout_.cachedLimit) {
        // Every way is marked again, with 2 ways as binary 11, so tag words written before the
        // data do not count.
        stale_[(address / monitor::CacheLineWords) % monitor::CacheLines] = (1u << layout_.ways) - 1;
        return;
    }
    if (address < layout_.tagBase)
        return;
    uint32_t offset = address - layout_.tagBase;
    uint32_t way = offset / monitor::CacheWayStride;
    if (way >= static_cast<uint32_t>(layout_.ways))
        return;
    auto it = stale_.find(offset % monitor::CacheWayStride);
    if (it == stale_.end())
        return;
    it->second &= ~(1u << way);
    if (it->second == 0)
        stale_.erase(it);
}

size_t KyvSimCache::Run() {
    size_t count = stale_.size();
    stale_.clear();
    return count;
}

} // namespace qor::kyvsim

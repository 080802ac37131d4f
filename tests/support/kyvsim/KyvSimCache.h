// The QORCxxx code cache as far as the host can get it wrong: external words below the cached
// limit written while the core is halted leave their cache line stale until the host rewrites
// the line's tag word in every way (tag base + line + 1024 * way). When the core is started the
// number of lines still stale is reported, so a test sees a host that forgot one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace qor::kyvsim {

struct KyvSimCacheLayout {
    int ways = 0; // 0: no cache
    uint32_t tagBase = 0;
    uint32_t cachedLimit = 0;
};

// Reads "WAYS,TAGBASE,LIMIT" (ways 1 to 4, the others hex); false when it cannot.
bool ParseCacheLayout(const std::string& text, KyvSimCacheLayout& layout);

class KyvSimCache {
public:
    void SetLayout(const KyvSimCacheLayout& layout) { layout_ = layout; }
    bool Active() const { return layout_.ways > 0; }
    // Every external word written goes through here.
    void Written(uint32_t address);
    // Stale lines when the core starts; the cache is then taken as refilled.
    size_t Run();

private:
    KyvSimCacheLayout layout_;
    // Stale line -> ways whose tag word is still to be written (one bit each).
    std::map<uint32_t, unsigned> stale_;
};

} // namespace qor::kyvsim

// The shift-and-fold string hash.
#include "common/StringHash.h"

namespace qor {
namespace {

uint32_t HashOf(std::string_view text, uint8_t mask) {
    if (text.empty())
        return 0;
    uint32_t h = static_cast<uint32_t>(static_cast<uint8_t>(text[0]) & mask) << 17;
    for (size_t i = 1; i < text.size(); ++i) {
        h = (h << 4) + (static_cast<uint8_t>(text[i]) & mask);
        const uint32_t top = h & 0xF0000000u;
        if (top != 0)
            h = (h ^ (top >> 24)) & 0x0FFFFFFFu;
    }
    return h;
}

} // namespace

uint32_t StringHash(std::string_view text, uint32_t bucketCount) {
    return bucketCount == 0 ? 0 : HashOf(text, 0xFF) % bucketCount;
}

uint32_t StringHashNoCase(std::string_view text, uint32_t bucketCount) {
    return bucketCount == 0 ? 0 : HashOf(text, 0xDF) % bucketCount;
}

uint32_t SymbolHash(std::string_view text) {
    return StringHash(text, SymbolHashBuckets);
}
uint32_t SymbolHashNoCase(std::string_view text) {
    return StringHashNoCase(text, SymbolHashBuckets);
}

} // namespace qor

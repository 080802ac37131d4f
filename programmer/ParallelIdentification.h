// What a parallel NOR flash tells about itself: the JEDEC autoselect words (manufacturer and
// device id and whatever else the part answers) and, where it has one, the Common Flash
// Interface query with the values the driver takes from it (size, write buffer, erase-block
// regions).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace qor {

class FlashDriverIf;

struct CfiRegion {
    uint32_t blocks = 0;
    uint32_t blockWords = 0;
};

struct ParallelIdRecord {
    std::array<uint16_t, 64> autoselect{};
    std::array<uint16_t, 128> cfi{};
    bool cfiPresent = false;
    uint32_t commandSet = 0;
    uint32_t sizeExponent = 0;
    uint32_t sizeUnits = 0; // 1024-word units
    uint32_t bufferWords = 0;
    std::vector<CfiRegion> regions;
};

// Reads the autoselect words and the CFI query at the identification address of the current
// window address (the 2048-word block holding it; on the QORA42x one block higher below 2048)
// and leaves the part in read-array mode. False when the link failed; the record then holds
// no CFI.
bool ReadParallelIdentification(FlashDriverIf& context, ParallelIdRecord& record);

// The derived CFI values from the query words (also used on records built by hand).
void DecodeCfiQuery(ParallelIdRecord& record);

} // namespace qor

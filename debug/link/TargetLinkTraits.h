// What the command layer of the link needs to know about the chip it talks to. The session
// fills it from the chip's target profile once the chip is identified; until then it describes
// no chip in particular (acknowledged commands, byte-addressed flash, no cache).
#pragma once
#include "debug/link/MonitorProtocol.h"

#include <cstdint>

namespace qor {

// The code-mapping modes of a project configuration that change how the link writes.
enum class CodeMapping : int {
    Ram = 0,
    FlashFirst = 2, // 2 to 4: words below the internal flash size are flash
    FlashLast = 4,
    Cache = 5, // QORCxxx: external code runs through the cache
};

struct TargetLinkTraits {
    uint16_t familyId = 0;
    // The QORA42x chips (family 0xA42F) answer no acknowledge byte and take a word count in the
    // external-memory commands.
    bool noAcknowledge = false;
    // The internal flash is written by word address and word count (else byte address, byte count).
    bool wordAddressedFlash = false;
    // Words of the embedded flash (0 without one).
    uint32_t internalFlashWords = 0;
    // External word addresses below this run through the QORCxxx code cache.
    uint32_t cachedLimit = 0;
    int codeMapping = static_cast<int>(CodeMapping::Ram);

    bool IsQorC() const { return familyId == monitor::FamilyQorCxxx; }
    bool IsQorA() const { return familyId == monitor::FamilyQorA42x || familyId == monitor::FamilyQorA43x; }
    bool IsQorA42x() const { return familyId == monitor::FamilyQorA42x; }
    bool MapsFlash() const {
        return codeMapping >= static_cast<int>(CodeMapping::FlashFirst) &&
               codeMapping <= static_cast<int>(CodeMapping::FlashLast);
    }
    bool Caches() const { return IsQorC() && codeMapping == static_cast<int>(CodeMapping::Cache); }
};

} // namespace qor

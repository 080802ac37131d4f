/*
 * Puts a parallel flash into autoselect and then CFI query mode through plain word writes, reads
 * both answers into one record and derives sizes and regions from the query words. The record is
 * reset first, so nothing from an earlier part survives.
 */
#include "programmer/ParallelIdentification.h"

#include "common/ChipClasses.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"

namespace qor {
namespace {

constexpr uint32_t IdBlockWords = 2048;
constexpr uint16_t ReadArray = 0xF0;
constexpr uint16_t CfiQuery = 0x98;
// Offsets of the query words the driver reads (the values sit in the low byte).
constexpr size_t CfiSignature = 0x10;
constexpr size_t CfiCommandSet = 0x13;
constexpr size_t CfiSizeExponent = 0x27;
constexpr size_t CfiBufferExponent = 0x2A;
constexpr size_t CfiRegionCount = 0x2C;
constexpr size_t CfiFirstRegion = 0x2D;
constexpr uint32_t SmallestBlockWords = 64;

// An index past the query words reads as 0.
uint32_t Byte(const ParallelIdRecord& record, size_t index) {
    return index < record.cfi.size() ? record.cfi[index] & 0xFFu : 0;
}

// Each step runs only if the one before it succeeded. The first write also takes the part out of
// autoselect mode.
bool Query(MSComm& link, uint32_t base, uint32_t queryOffset, ParallelIdRecord& record) {
    return link.WriteWord(base + queryOffset, ReadArray) && link.WriteWord(base + queryOffset, CfiQuery) &&
           link.ReadMemory(base, static_cast<int>(record.cfi.size()), record.cfi.data()) &&
           link.WriteWord(base + queryOffset, ReadArray);
}

} // namespace

void DecodeCfiQuery(ParallelIdRecord& record) {
    record.regions.clear();
    record.cfiPresent = Byte(record, CfiSignature) == 'Q' && Byte(record, CfiSignature + 1) == 'R' &&
                        Byte(record, CfiSignature + 2) == 'Y';
    if (!record.cfiPresent)
        return;
    record.commandSet = Byte(record, CfiCommandSet) | (Byte(record, CfiCommandSet + 1) << 8);
    // The size is 2 to this power in bytes: 21 gives 1 << 10, or 1024 units of 1024 words.
    record.sizeExponent = Byte(record, CfiSizeExponent);
    // A size below one unit, or beyond what a word address reaches, is no size at all.
    record.sizeUnits = record.sizeExponent >= 11 && record.sizeExponent < 43 ? 1u << (record.sizeExponent - 11) : 0;
    const uint32_t buffer = Byte(record, CfiBufferExponent);
    // An exponent of 5 means 32 bytes, so 16 words; 0 means no write buffer.
    record.bufferWords = buffer >= 1 && buffer < 32 ? 1u << (buffer - 1) : 0;
    const uint32_t regions = Byte(record, CfiRegionCount);
    // Regions that would run past the 128 query words are dropped, so at most 20 are read.
    for (uint32_t i = 0; i < regions && CfiFirstRegion + 4 * i + 3 < record.cfi.size(); ++i) {
        const size_t at = CfiFirstRegion + 4 * i;
        // The count is stored less one and the size in 256-byte units: bytes 3F 00 00 01 give 64
        // blocks of 32768 words.
        const uint32_t blocks = Byte(record, at) + Byte(record, at + 1) * 256 + 1;
        uint32_t words = (Byte(record, at + 2) + Byte(record, at + 3) * 256) << 7;
        if (words == 0)
            words = SmallestBlockWords;
        record.regions.push_back({blocks, words});
    }
}

bool ReadParallelIdentification(FlashDriverIf& context, ParallelIdRecord& record) {
    record = {};
    MSComm& link = context.Link();
    // Aligning to 2048 words keeps the command offsets up to 0x555 inside the block.
    uint32_t base = context.Window().LinkAddress() & ~(IdBlockWords - 1);
    if (context.Family() == FamilyCodeA42x && base < IdBlockWords)
        base += IdBlockWords;
    if (!link.WriteWord(base, ReadArray) || !link.WriteWord(base + 0x555, 0xAA) ||
        !link.WriteWord(base + 0x2AA, 0x55) || !link.WriteWord(base + 0x555, 0x90) ||
        !link.ReadMemory(base, static_cast<int>(record.autoselect.size()), record.autoselect.data()))
        return false;
    for (uint32_t offset : {0x55u, 0x555u}) {
        if (!Query(link, base, offset, record)) {
            // Decoding the zeroed words clears the derived values too; the autoselect words stay.
            record.cfi.fill(0);
            DecodeCfiQuery(record);
            return false;
        }
        DecodeCfiQuery(record);
        if (record.cfiPresent)
            break;
    }
    // A part without CFI still counts as success, with cfiPresent false.
    return true;
}

} // namespace qor

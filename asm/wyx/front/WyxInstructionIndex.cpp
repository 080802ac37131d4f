/*
 * Sorts pointers to the shared instruction records into hash chains by mnemonic.
 * LoadInstructionTable must run before a lookup can find anything, and running it again replaces
 * the earlier selection.
 */
#include "asm/wyx/front/WyxInstructionIndex.h"

#include "asm/wyx/front/WyxInstructionTable.h"
#include "common/TextHelpers.h"

namespace qor {

size_t WyxInstructionIndex::Bucket(std::string_view mnemonic) {
    uint32_t h = 0;
    for (const char c : mnemonic) {
        h = h * 16 + static_cast<unsigned char>(c);
        h = (h ^ (h >> 24)) & 0xFFFFFF;
    }
    // "JE" gives 0x4A * 16 + 0x45 = 1253, which is bucket 249.
    return h % BucketCount;
}

void WyxInstructionIndex::LoadInstructionTable(uint32_t chipClassMask) {
    for (auto& chain : chains_)
        chain.clear();
    // Forms marked 0x1000 get in for every chip class, even with a mask of 0.
    const uint32_t mask = chipClassMask | WyxAllTargets;
    for (const WyxInstruction& record : WyxInstructionTable())
        if ((record.targetMask & mask) != 0)
            chains_[Bucket(record.mnemonic)].push_back(&record);
}

const WyxInstruction* WyxInstructionIndex::FindInstruction(std::string_view mnemonic) const {
    for (const WyxInstruction* record : Chain(mnemonic))
        if (StrEqualNoCase(record->mnemonic, mnemonic))
            return record;
    return nullptr;
}

const std::vector<const WyxInstruction*>& WyxInstructionIndex::Chain(std::string_view mnemonic) const {
    return chains_[Bucket(mnemonic)];
}

} // namespace qor

// The mnemonic index of the Wyx assembler: 251 chains of the forms the target's chip class
// has, each chain in table order. The bucket hash is taken over the text unchanged, so only
// upper-case mnemonics (as PrepareLine leaves them) find their chain.
#pragma once
#include "asm/wyx/front/WyxInstruction.h"

#include <array>
#include <string_view>
#include <vector>

namespace qor {

class WyxInstructionIndex {
public:
    static constexpr size_t BucketCount = 251;

    // h := ((h * 16 + c) XOR (... >> 24)) AND 0xFFFFFF over the bytes; the bucket is h mod 251.
    static size_t Bucket(std::string_view mnemonic);

    // Indexes every form whose target mask shares a bit with (chipClassMask OR 0x1000).
    void LoadInstructionTable(uint32_t chipClassMask);
    // The first form of the mnemonic's chain named so (ignoring case), or null.
    const WyxInstruction* FindInstruction(std::string_view mnemonic) const;
    // The chain the mnemonic hashes to (forms of other mnemonics included).
    const std::vector<const WyxInstruction*>& Chain(std::string_view mnemonic) const;

private:
    std::array<std::vector<const WyxInstruction*>, BucketCount> chains_;
};

} // namespace qor

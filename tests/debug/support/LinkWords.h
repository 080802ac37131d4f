// Words for the link tests on the simulated target: the traits of a chip family, word patterns,
// external memory filled and dumped through kyvsim's control socket, and words as they cross the
// line.
#pragma once
#include "debug/link/TargetLinkTraits.h"
#include "tests/debug/support/HexImageText.h"
#include "tests/debug/support/LinkOnKyvSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qor::test {

inline TargetLinkTraits FamilyTraits(uint16_t family) {
    TargetLinkTraits traits;
    traits.familyId = family;
    traits.noAcknowledge = family == monitor::FamilyQorA42x;
    traits.wordAddressedFlash = family == monitor::FamilyQorB7x0;
    return traits;
}

inline std::vector<uint16_t> Pattern(size_t count, uint16_t seed) {
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(seed + i * 0x0101 + (i >> 3));
    return words;
}

// Fills external memory through the control socket, 64 words per line.
inline void Preload(LinkOnKyvSim& target, uint32_t address, const std::vector<uint16_t>& words) {
    for (size_t at = 0; at < words.size(); at += 64) {
        std::string line = "set-mem " + Hex(address + static_cast<uint32_t>(at), 1);
        for (size_t i = at; i < std::min(words.size(), at + 64); ++i)
            line += " " + Hex(words[i]);
        ASSERT_EQ(target.Control().Ask(line), "ok");
    }
}

inline std::vector<uint16_t> Dump(LinkOnKyvSim& target, uint32_t address, size_t count) {
    std::istringstream answer(
        target.Control().Ask("dump mem " + Hex(address, 1) + " " + Hex(static_cast<uint32_t>(count), 1)));
    std::vector<uint16_t> words;
    for (std::string word; answer >> word;)
        words.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
    return words;
}

inline std::vector<uint8_t> LittleEndian(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

inline const std::vector<uint8_t> ResyncPair = {0x00, 0x55};

} // namespace qor::test

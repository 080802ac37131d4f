// What the parallel flash tests program and the descriptions they drive the parts with.
#pragma once
#include "programmer/TdfDrv.h"
#include "programmer/TdfFile.h"
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::test {

// Words that differ from their neighbours and from erased flash (0xFFFF) for a few hundred words.
inline std::vector<uint16_t> Pattern(size_t count, uint16_t seed) {
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(seed + 0x101 * i);
    return words;
}

// The parallel flash description of the fixture file fixtures/parallel/<name>.
inline TdfDrv ParallelDescription(const std::string& name) {
    TdfFile file;
    TdfSyntaxError syntax;
    EXPECT_TRUE(ReadTdfFile(FixturePath("parallel/" + name), file, syntax)) << syntax.reason;
    TdfDrv drv;
    std::string messages, warnings;
    EXPECT_TRUE(ParseParallelFlashDescription(file, drv, messages, warnings)) << messages;
    return drv;
}

} // namespace qor::test

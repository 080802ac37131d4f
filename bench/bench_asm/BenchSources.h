// The generated sources of the assembler benchmark: one Kyv source of compiler-output shape
// (comments, labels, every instruction form of the chip class, data, directives, macro calls,
// conditional blocks; no include files) and an x86-64 source for GNU as with the same number of
// each kind of line in the same order.
#pragma once
#include <cstdint>
#include <string>

namespace qor::bench {

struct LineCounts {
    int64_t labels = 0;
    int64_t instructions = 0;
    int64_t data = 0;
    int64_t macroCalls = 0;
    int64_t other = 0; // comments, directives, conditionals, the macro definition
    // Lines of the blocks written after the code space first filled up: in Kyv their code lands
    // on code placed before, and each line of it warns. Sources of different sizes scale alike
    // only where this share is alike.
    int64_t placedAgain = 0;
    int64_t Total() const { return labels + instructions + data + macroCalls + other; }
};

// The number of blocks of generated lines that make about lineTarget lines.
int64_t BlocksFor(int64_t lineTarget);

// Writes kyv_main.asm into folder: an absolute Kyv program for the chip class mask that places
// its code at its first address again when the code space (codeLimit words) is full, so that
// any number of lines fits (each line that places code again is reported as an overlap).
LineCounts WriteKyvSource(const std::string& folder, uint32_t classMask, int32_t codeLimit, int64_t blocks);

// Writes gas_main.s into folder: the same blocks with x86-64 statements, a new section where
// the Kyv source starts a new area.
LineCounts WriteGasSource(const std::string& folder, int32_t codeLimit, int64_t blocks);

} // namespace qor::bench

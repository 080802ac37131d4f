// The generated sources of the assembler benchmark: a Kyv source of compiler-output shape
// (labels, every instruction form of the chip class, data, an include file, conditionals)
// and an x86-64 source for GNU as with the same numbers of each kind of line.
#pragma once
#include <cstdint>
#include <string>

namespace qor::bench {

struct LineCounts {
    int64_t labels = 0;
    int64_t instructions = 0;
    int64_t data = 0;
    int64_t other = 0;  // comments, includes, conditionals, area lines
    int64_t Total() const { return labels + instructions + data + other; }
};

// The number of blocks of generated lines that make about lineTarget lines.
int64_t BlocksFor(int64_t lineTarget);

// Writes kyv_main.asm and kyv_part.inc into folder (an absolute Kyv source for the chip class
// mask); the counts are of the lines the assembler reads, included ones each time included.
LineCounts WriteKyvSource(const std::string& folder, uint32_t classMask, int64_t blocks);

// Writes gas_main.s and gas_part.inc, the same blocks with x86-64 statements.
LineCounts WriteGasSource(const std::string& folder, int64_t blocks);

} // namespace qor::bench

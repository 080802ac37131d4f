// The block driver's program routine for parallel flash as the simulated chip runs it: the host
// left the program command table in the parameter block, and the routine writes it for every
// program of the block (a word, or a write-buffer page), then waits for the part by data
// polling or its status register, as the block's status type says.
#pragma once
#include "tests/support/kyvsim/KyvSimMemory.h"

#include <cstdint>

namespace qor::kyvsim {

// True when the parameter block holds a program command table.
bool HasProgramTable(const KyvSimMemory& memory);

// Programs `count` words from the exchange buffer at `buffer` to `address`; false with the
// offset of the program that failed.
bool ProgramByTable(KyvSimMemory& memory, uint32_t address, uint32_t count, uint32_t buffer, uint32_t& failOffset);

} // namespace qor::kyvsim

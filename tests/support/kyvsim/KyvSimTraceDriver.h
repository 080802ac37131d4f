// The trace driver of a running program, played by the simulated target. The IDE copies a
// placeholder driver behind the program image (resources/target/110xx-...-placeholder.words:
// zero words with its FIFO size, 0x0104, in word 6) and patches each trace call site: the data
// word before the site holds the record's byte count (high byte, 7 bits) and its statement byte
// (low byte), the site calls the driver's word 0 (word 2 for the base-level call). When the core
// reaches such an entry the driver's work is done here: with trace enabled in the FIFO's control
// word (bit 4 or 6) the record goes out on the line, the statement byte and then the value's
// bytes from R5 and R6, least significant first, each 0xAA doubled so that AA 55 stays the stop
// reply; then the call returns.
#pragma once
#include "tests/support/kyvcore/KyvMachine.h"
#include "tests/support/kyvsim/KyvSimMemory.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qor::kyvsim {

// When the program counter stands on an entry of a placeholder trace driver: the bytes the call
// sends (perhaps none), the call returned. Nothing otherwise.
std::optional<std::vector<uint8_t>> RunTraceDriverCall(KyvSimMemory& memory, kyv::Machine& machine);

} // namespace qor::kyvsim

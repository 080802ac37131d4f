// The chip personalities of the simulated target: which command layouts its monitor reads
// (24-bit internal RAM addressed with bit 15 on QORCxxx chips, 16-bit operands on the QORAxxx
// DSP commands), whether it acknowledges at all, and how its internal flash is addressed.
#pragma once
#include "tests/support/kyvsim/KyvSimCache.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvsim {

struct KyvSimChip {
  std::string name;
  uint16_t family = 0;
  bool qorc = false;      // QORCxxx: 1024 x 24-bit IRAM, RdFuse, long DSP break operands
  bool qora = false;      // QORAxxx: 16-bit DSP operands
  bool noAck = false;     // sends no acknowledge; counts in RdXtMem/WrXtMem
  // Internal flash written with word address and word count. Which chips do this is an
  // assumption to check on hardware; a scenario file can change it.
  bool wordFlash = false;
  // QORCxxx: the code cache as the host's chip set-up configures it (none unless told).
  KyvSimCacheLayout cache;
  size_t iramWords = 256;
  unsigned iramBits = 16;
};

// Null when the name is not in the table (letter case ignored).
const KyvSimChip* FindChip(std::string_view name);
std::vector<std::string> ChipNames();

} // namespace qor::kyvsim

// The control commands "nor ..." and "nand ...": attaching a simulated parallel NOR flash or the
// NAND controller with its ONFI part to the external bus, and the device's own commands
// (KyvSimNorFlash.h, KyvSimNandFlash.h).
#pragma once
#include "tests/support/kyvsim/KyvSimMemory.h"

#include <string>
#include <vector>

namespace qor::kyvsim {

// `words` start with "nor" or "nand".
std::string ParallelFlashControl(KyvSimMemory& memory, const std::vector<std::string>& words);

} // namespace qor::kyvsim

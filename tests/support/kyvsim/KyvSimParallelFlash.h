// The control commands "nor ..." and "nand ...": attaching a simulated parallel NOR flash or the
// NAND controller with its ONFI part to the external bus, and the device's own commands
// (KyvSimNorFlash.h, KyvSimNandFlash.h).
#pragma once
#include "tests/support/kyvsim/KyvSimMemory.h"

#include <string>
#include <vector>

namespace qor::kyvsim {

// "nor" and "nor1" to "nor9": several NOR parts may sit on the bus, each under its own name.
bool IsNorName(const std::string& name);

// `words` start with a NOR name or "nand".
std::string ParallelFlashControl(KyvSimMemory& memory, const std::vector<std::string>& words);

} // namespace qor::kyvsim

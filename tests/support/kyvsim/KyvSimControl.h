// The control commands of the simulated target, one per line on its control socket:
//
//   reset                          the monitor starts again and sends 0xAC
//   set-mem ADDR WORD...           external memory words from ADDR on (hex)
//   set-io REG VALUE               an I/O register (hex)
//   set-iram ADDR VALUE            an internal-RAM word (hex)
//   set-fuse INDEX VALUE           a fuse word (hex)
//   dump mem|io|iram|fuse ADDR [N] N values (hex) from ADDR on, default 1
//   fault ...                      arms a fault (KyvSimFaults.h); "fault clear" removes all
//   speed                          "host BAUD line BAUD": the host's speed and the target side's
//   quit                           the program ends
//
// The answer is "ok", the dumped values, or "error: " and the reason.
#pragma once
#include "tests/support/kyvsim/KyvSim.h"

#include <string>
#include <string_view>

namespace qor::kyvsim {

std::string HandleControl(KyvSim& sim, std::string_view line, double now, bool& quit);

} // namespace qor::kyvsim

// The register facts of a loaded file as text, for developers who want to see what the register
// following sees: the value table after each line, and the region records.
#pragma once
#include <string>

namespace qor {

class COptim;

// Every function walked with FollowLine in mode 0, the table emptied where each region starts:
//   function _main
//     3 LI R4,5 -> -1 | R4=5:
//     4 LI R5,5 -> 4 LW | R4=5: R5=5:
// (result 8: redundant, 0-7: the register offered with the suggested opcode, -1: none; the
// table lists the registers that hold something). The walk changes only the lines' frame
// offsets, as the passes' walks do.
std::string DumpFollow(COptim& optim);

// Every function's region records after a load analysis (without its check) of the model:
//   function _main
//     region 0 _main lines 1-4 needed - used -
//     region 1 L3 lines 5-7 needed R0 used - entry R2=5: R4=9:
// (needed and used list the registers of the flags, "-" for none; entry lists the registers
// whose value at the region's start is known).
std::string DumpRegions(COptim& optim);

} // namespace qor

// The loaded model of one C file as text, for golden tests and for looking at what the
// optimiser made of a compiler output.
#pragma once
#include <string>

namespace qor {

class COptim;

// One line per function header, local, line record, jump-table entry and name:
//   function _main return=1 first=4 last=20 size=9
//     local count -3
//     line 6 op=1 LI R1,5      (label lines: "line 4 label L5")
//   unoptimised _f first=.. last=.. size=..   (functions without XRET, lines as above)
//   data START L5 @12
//   defined _main / referenced _table
std::string DumpModel(const COptim& optim);

} // namespace qor

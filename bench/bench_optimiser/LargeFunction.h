// Functions in the shape the C compiler writes them: one long function (a large switch or a
// generated state machine), or a file of many small ones. Locals in the frame, statics through
// the index registers, ifs and if-elses on compares, counted loops, calls with pushed arguments,
// and switches through jump tables whose cases each run a few statements. The same seed gives the
// same text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor::bench {

// A whole compiler output (declarations, the function, its jump tables and statics) whose
// function has about `lines` lines.
std::vector<std::string> MakeLargeFunction(int lines, uint64_t seed);

// A whole compiler output of `functions` functions of about `lines` lines each.
std::vector<std::string> MakeSmallFunctions(int functions, int lines, uint64_t seed);

} // namespace qor::bench

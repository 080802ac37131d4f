// The program RAM of the Wyx core: word addresses 0 to 2047. Pass 1 refuses a program that
// outgrows it, pass 2 checks fill addresses against it and the image holds one cell per word.
#pragma once
#include <cstdint>

namespace qor {

inline constexpr int32_t WyxRamWords = 2048;

} // namespace qor

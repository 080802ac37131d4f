// The chip rows a build can target, by model name, for the drivers that pick a target from a
// command line. The project model's target profiles point into the same kind of rows.
#pragma once
#include "asm/TargetProfile.h"

#include <span>
#include <string_view>

namespace qor {

// The chip models and, last, the generic row "QOR_GENERIC".
std::span<const CpuClass> ChipClasses();
// The row of a model name (compared ignoring case), or null.
const CpuClass* FindChipClass(std::string_view name);

} // namespace qor

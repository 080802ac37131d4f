// Small text helpers of the assemblers.
#pragma once
#include "common/RegisterNames.h"
#include <string>
#include <string_view>

namespace qor {

// The largest position at which any character of set occurs in text, or -1.
int FindLastOfAnyChar(std::string_view text, std::string_view set);

} // namespace qor

// How a key is named to the user without showing it: its key check value, the first four bytes
// of the all-zero block encrypted with the key, as "KCV 1A2B3C4D". Two keys with different
// check values differ; the value tells nothing usable about the key.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace qor {

std::string KeyCheckValueText(const std::array<uint8_t, 16>& key);

} // namespace qor

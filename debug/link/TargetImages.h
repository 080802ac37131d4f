// The target images the program carries as resources "DEVICE_DRIVER" (the QORCxxx cache set-up
// program is 11006), compiled in at build time from their sources in resources/target/.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace qor {

// The bytes of image `id` as the resource holds them; nothing when the program has none.
std::optional<std::span<const uint8_t>> FindTargetImage(uint32_t id);

} // namespace qor

// The largest picture a loader accepts. Sizes come from the file and are multiplied into
// allocation sizes, so they are bounded first and every product is taken in 64 bits.
#pragma once
#include <cstdint>
#include <string>

namespace qor::tools {

constexpr int64_t kMaxPictureSide = 32768;
constexpr int64_t kMaxPicturePixels = int64_t{64} * 1024 * 1024;

// False with a message when a side is not positive, a side exceeds kMaxPictureSide or the
// picture holds more than kMaxPicturePixels pixels.
bool CheckPictureSize(int64_t width, int64_t height, std::string& error);

} // namespace qor::tools

// The largest picture a loader accepts. Sizes come from the file and are multiplied into
// allocation sizes, so they are bounded first and every product is taken in 64 bits.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace qor::tools {

// False, with the message in error: a reader's way out of a file it cannot read.
inline bool FailWith(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

constexpr int64_t kMaxPictureSide = 32768;
constexpr int64_t kMaxPicturePixels = int64_t{64} * 1024 * 1024;

// False with a message when a side is not positive, a side exceeds kMaxPictureSide or the
// picture holds more than kMaxPicturePixels pixels.
bool CheckPictureSize(int64_t width, int64_t height, std::string& error);

} // namespace qor::tools

/*
 * Tests a picture's sides in three steps, each relying on the one before, and words a message for
 * the first that fails.
 */
#include "tools/images/PictureLimits.h"

namespace qor::tools {

bool CheckPictureSize(int64_t width, int64_t height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        error = "picture is " + std::to_string(width) + " x " + std::to_string(height) +
                ", larger than 32768 pixels a side";
        return false;
    }
    // Sides of at most 32768 keep this product within 2^30; 8192 x 8192 is exactly the limit and
    // passes.
    if (width * height > kMaxPicturePixels) {
        error = "picture is " + std::to_string(width) + " x " + std::to_string(height) + ", more than 64 Mpixel";
        return false;
    }
    return true;
}

} // namespace qor::tools

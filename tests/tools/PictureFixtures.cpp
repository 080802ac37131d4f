/*
 * Reads and writes whole files as bytes for the picture tests and flattens a loaded picture into
 * RGBA for comparison. A file that cannot be opened or written fails the running test without
 * stopping it.
 */
#include "tests/tools/PictureFixtures.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"

namespace qor::test {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> PictureFixture(const std::string& name) {
    return ReadBytes(FixturePath("images/" + name));
}

std::string WriteScratchPicture(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ScratchFolder() + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
}

std::vector<uint8_t> TopDownRgba(const tools::MemoryImage& image) {
    const size_t width = static_cast<size_t>(image->biWidth);
    const bool bottomUp = image->biHeight > 0;
    // Widened before the sign change, since the lowest 32-bit height has no positive counterpart
    // in 32 bits.
    const size_t height = static_cast<size_t>(bottomUp ? image->biHeight : -int64_t{image->biHeight});
    const auto pixels = image.pixels();
    std::vector<uint8_t> rgba;
    rgba.reserve(width * height * 4);
    for (size_t y = 0; y < height; ++y) {
        // In a bottom-up picture of height 3, output row 0 comes from stored row 2.
        const size_t row = bottomUp ? height - 1 - y : y;
        for (size_t x = 0; x < width; ++x) {
            // Assumes 32 bits per pixel in blue, green, red, alpha order, with the rows directly
            // after one another.
            const uint8_t* bgra = &pixels[(row * width + x) * 4];
            rgba.insert(rgba.end(), {bgra[2], bgra[1], bgra[0], bgra[3]});
        }
    }
    return rgba;
}

} // namespace qor::test

// Picture readers under seeded mutation: every fixture cut at every length, then mutated inputs
// per format. Each decode either fails with a message or gives an image whose block holds exactly
// what its header describes; the sanitizer build turns any out-of-bounds read into a failure.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FixturePath.h"
#include "tests/support/MutationFuzz.h"
#include "tests/tools/PictureFixtures.h"
#include "tools/images/MemoryImage.h"

namespace qor::tools {
namespace {

void CheckDecode(const std::string& path, std::span<const uint8_t> bytes) {
    std::string error;
    auto image = MemoryImage::Decode(path, bytes, error);
    if (!image) {
        EXPECT_FALSE(error.empty());
        return;
    }
    const BitmapInfoHeader& header = *image->getHeader();
    const int64_t width = header.biWidth;
    const int64_t height = std::llabs(int64_t{header.biHeight});
    ASSERT_EQ(header.biBitCount, 32);
    ASSERT_EQ(int64_t{header.biSizeImage}, width * height * 4);
    ASSERT_EQ(image->block().size(), 40 + size_t{header.biClrUsed} * 4 + header.biSizeImage);
}

// The fixtures of one format, by extension.
std::vector<std::string> FixturesOf(const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::FixturePath("images"))) {
        if (entry.path().extension() == extension) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

class MemoryImageFuzz : public testing::TestWithParam<const char*> {};

TEST_P(MemoryImageFuzz, EveryCutAndMutationFailsOrFitsItsHeader) {
    const std::string extension = GetParam();
    const std::string path = "fuzz" + extension;
    std::vector<std::string> seeds;
    for (const std::string& name : FixturesOf(extension)) {
        const std::vector<uint8_t> file = test::PictureFixture(name);
        for (size_t length = 0; length <= file.size(); ++length) {
            CheckDecode(path, std::span(file).first(length));
        }
        seeds.emplace_back(file.begin(), file.end());
    }
    ASSERT_FALSE(seeds.empty());
    test::MutationFuzzOptions options;
    options.seed = 113;
    options.iterations = 20000;
    options.maxLength = 2048;
    const size_t calls = test::RunMutationFuzz(seeds, options, [&path](std::string_view input) {
        CheckDecode(path, std::span(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
    });
    EXPECT_EQ(calls, seeds.size() + options.iterations);
}

INSTANTIATE_TEST_SUITE_P(Formats, MemoryImageFuzz, testing::Values(".bmp", ".png", ".jpg", ".gif"),
                         [](const auto& info) { return std::string(info.param + 1); });

} // namespace
} // namespace qor::tools

// Regions of an image encrypted with the project key: known answers for a fixed key (worked out
// with openssl's AES over the key-check blocks) in byte and word mode, a region clipped to the
// image, and a region that starts inside a key block.
#include "asm/kyv/EncryptedRegions.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor {
namespace {

Key128 FixedKey() {
    Key128 key;
    EXPECT_TRUE(key.Parse("0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"));
    return key;
}

TEST(EncryptedRegions, ByteAndWordModeKnownAnswers) {
    AesRegionList regions;
    ASSERT_TRUE(regions.Add(0, 8, 0x10, 0xFF, 1));   // byte mode: a block per 4 words
    ASSERT_TRUE(regions.Add(8, 100, 0x20, 0x07, 0)); // word mode, its end past the image
    std::vector<uint16_t> image(16, 0);
    EncryptRegions(image, regions, FixedKey());
    EXPECT_EQ(image, (std::vector<uint16_t>{0x5EE0, 0xE36A, 0xD2B3, 0x714E, 0x3887, 0x29C5, 0x2849, 0xADE8, 0xE3AC,
                                            0x5B91, 0x492E, 0x1D8F, 0xF692, 0x280B, 0x369A, 0x9892}));
}

TEST(EncryptedRegions, RegionStartingInsideAKeyBlock) {
    AesRegionList regions;
    ASSERT_TRUE(regions.Add(2, 6, 0x30, 0xFF, 1));
    std::vector<uint16_t> image(8, 0x1111);
    EncryptRegions(image, regions, FixedKey());
    EXPECT_EQ(image, (std::vector<uint16_t>{0x1111, 0x1111, 0x73B9, 0xEABC, 0xD1C6, 0x5DF5, 0x1111, 0x1111}));
}

TEST(EncryptedRegions, EncryptingTwiceRestoresTheImage) {
    AesRegionList regions;
    ASSERT_TRUE(regions.Add(3, 29, 0x100, 0x3F, 0));
    ASSERT_TRUE(regions.Add(40, 45, 0x7, 0xFFFF, 1));
    std::vector<uint16_t> image(48);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(i * 0x0101);
    const std::vector<uint16_t> plain = image;
    EncryptRegions(image, regions, FixedKey());
    EXPECT_NE(image, plain);
    EXPECT_EQ(image[0], plain[0]);
    EXPECT_EQ(image[35], plain[35]);
    EncryptRegions(image, regions, FixedKey());
    EXPECT_EQ(image, plain);
}

TEST(EncryptedRegions, RegionBeyondTheImageChangesNothing) {
    AesRegionList regions;
    ASSERT_TRUE(regions.Add(20, 30, 0, 0xFF, 0));
    std::vector<uint16_t> image(16, 0xABCD);
    EncryptRegions(image, regions, FixedKey());
    EXPECT_EQ(image, std::vector<uint16_t>(16, 0xABCD));
}

} // namespace
} // namespace qor

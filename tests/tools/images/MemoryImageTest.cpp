// MemoryImage: the block, its copies and glyph attributes, and Load over every picture format,
// with the pixels compared against Pillow's decode of the same fixture (see
// fixtures/images/make_fixtures.py).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/support/FixturePath.h"
#include "tests/tools/AddressSpaceLimit.h"
#include "tests/tools/PictureFixtures.h"
#include "tools/images/MemoryImage.h"

namespace qor::tools {
namespace {

using test::FixturePath;
using test::PictureFixture;
using test::TopDownRgba;
using test::WriteScratchPicture;

// Returns null on failure with the reason in error, so callers assert on the pointer before they
// use the picture.
std::unique_ptr<MemoryImage> LoadFixture(const std::string& name, std::string& error) {
    return MemoryImage::Load(FixturePath("images/" + name), error);
}

// Each fixture against its reference; lossy formats may differ by `tolerance` per channel.
struct ReferenceCase {
    const char* name;
    // The largest difference allowed in one channel of one pixel; 0 demands equal bytes.
    int tolerance;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReferenceCase. Without it a failing parameter would be printed as the raw bytes of the
// struct.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.name;
}

// GoogleTest allows only letters, digits and underscores in a parameter's name, so the extension
// goes. Two fixtures in one suite must therefore not differ in their extension alone, as their
// test names would collide.
std::string FixtureStem(const testing::TestParamInfo<ReferenceCase>& info) {
    const std::string name = info.param.name;
    return name.substr(0, name.find('.'));
}

class MemoryImageMatchesReference : public testing::TestWithParam<ReferenceCase> {};

TEST_P(MemoryImageMatchesReference, PixelsEqualPillows) {
    const ReferenceCase& c = GetParam();
    std::string error;
    auto image = LoadFixture(c.name, error);
    // An assertion rather than an expectation, since the lines below dereference the picture.
    ASSERT_NE(image, nullptr) << error;
    // The reference lies beside the fixture under the same stem: "bmp4.bmp" is compared with
    // "bmp4.rgba".
    const std::string stem = std::string(c.name).substr(0, std::string(c.name).rfind('.'));
    const std::vector<uint8_t> reference = PictureFixture(stem + ".rgba");
    const std::vector<uint8_t> ours = TopDownRgba(*image);
    // Has to come before the loop, which indexes both vectors by the size of one.
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_LE(std::abs(int{ours[i]} - int{reference[i]}), c.tolerance)
            << "pixel " << i / 4 << " channel " << i % 4 << " is " << int{ours[i]} << ", Pillow gives "
            << int{reference[i]};
    }
    // Four bytes a pixel, and no padding, as a 32-bit row is already a multiple of four bytes
    // long.
    EXPECT_EQ((*image)->biSizeImage, ours.size());
    // The block is one piece of memory: the 40-byte header, four bytes for each palette entry,
    // then the pixels. This holds whether or not the loaded picture kept a palette.
    EXPECT_EQ(image->block().size(), 40 + size_t{(*image)->biClrUsed} * 4 + (*image)->biSizeImage);
    EXPECT_EQ(image->getFilename(), FixturePath(std::string("images/") + c.name));
}

// The first argument becomes the prefix of the test names, as in
// Bmp/MemoryImageMatchesReference.PixelsEqualPillows/bmp1, so a filter can pick one format.
INSTANTIATE_TEST_SUITE_P(Bmp, MemoryImageMatchesReference,
                         testing::Values(ReferenceCase{"bmp1.bmp", 0}, ReferenceCase{"bmp4.bmp", 0},
                                         ReferenceCase{"bmp8.bmp", 0}, ReferenceCase{"bmp24.bmp", 0},
                                         ReferenceCase{"bmp24_topdown.bmp", 0}, ReferenceCase{"bmp24_v5.bmp", 0},
                                         ReferenceCase{"bmp32.bmp", 0}, ReferenceCase{"rle4.bmp", 0},
                                         ReferenceCase{"rle8.bmp", 0}),
                         FixtureStem);

INSTANTIATE_TEST_SUITE_P(Png, MemoryImageMatchesReference,
                         testing::Values(ReferenceCase{"png_palette.png", 0}, ReferenceCase{"png_trns.png", 0},
                                         ReferenceCase{"png_rgba.png", 0}, ReferenceCase{"png_gray2.png", 0},
                                         ReferenceCase{"png_rgb16.png", 0}, ReferenceCase{"png_interlaced.png", 0}),
                         FixtureStem);

// JPEG decoders may round the inverse transform and the colour conversion differently, so a
// difference of 1 is accepted here; the lossless formats get none.
INSTANTIATE_TEST_SUITE_P(Jpeg, MemoryImageMatchesReference,
                         testing::Values(ReferenceCase{"jpeg_gray.jpg", 1}, ReferenceCase{"jpeg_rgb.jpg", 1},
                                         ReferenceCase{"jpeg_cmyk.jpg", 1}),
                         FixtureStem);

INSTANTIATE_TEST_SUITE_P(Gif, MemoryImageMatchesReference,
                         testing::Values(ReferenceCase{"gif_global.gif", 0}, ReferenceCase{"gif_local.gif", 0},
                                         ReferenceCase{"gif_interlaced.gif", 0}),
                         FixtureStem);

// Pictures whose LZW codes refer to the table entry they define (stripes, checks, dithering), and
// noise that fills the table so that the encoder clears it in mid-image.
INSTANTIATE_TEST_SUITE_P(GifSelfReferringCodes, MemoryImageMatchesReference,
                         testing::Values(ReferenceCase{"gif_stripe.gif", 0}, ReferenceCase{"gif_checker.gif", 0},
                                         ReferenceCase{"gif_dithered_text.gif", 0},
                                         ReferenceCase{"gif_dithered_interlaced.gif", 0},
                                         ReferenceCase{"gif_noise.gif", 0}),
                         FixtureStem);

TEST(MemoryImage, ConvertedImagesAreThirtyTwoBitBottomUpWithoutPalette) {
    std::string error;
    auto image = LoadFixture("bmp24_topdown.bmp", error);
    ASSERT_NE(image, nullptr) << error;
    // The fields not set below keep the defaults of the type, and the memcmp includes them. A
    // converted picture must therefore carry nothing over from the file's header, such as its
    // resolution.
    BitmapInfoHeader expected;
    expected.biWidth = 7;
    // Positive, although the rows of the file run from the top down: converting turns the picture
    // bottom-up.
    expected.biHeight = 5;
    expected.biBitCount = 32;
    expected.biSizeImage = 7 * 5 * 4;
    EXPECT_EQ(std::memcmp(image->getHeader(), &expected, sizeof expected), 0);
    EXPECT_TRUE(image->palette().empty());
}

TEST(MemoryImage, ThirtyTwoBitBmpKeepsItsOwnHeader) {
    std::string error;
    auto image = LoadFixture("bmp32.bmp", error);
    ASSERT_NE(image, nullptr) << error;
    // Offset 18 is the 14-byte file header plus the four bytes of biSize. The 28 bytes compared
    // from there end with biYPelsPerMeter, so the two colour counts after it are left out.
    const std::vector<uint8_t> file = PictureFixture("bmp32.bmp");
    // The stored header from biWidth to biYPelsPerMeter, and the rows byte for byte.
    EXPECT_EQ(std::memcmp(&(*image)->biWidth, &file[18], 28), 0);
    const auto pixels = std::as_const(*image).pixels();
    // The rows start at 14 + 40 = 54, directly after the header. With both ends given, std::equal
    // also fails when the lengths differ.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 54, file.end()));
}

TEST(MemoryImage, FormatIsChosenByTheExtensionAlone) {
    const std::vector<uint8_t> bmp = PictureFixture("bmp24.bmp");
    std::string error;
    // The extension is compared without regard to case.
    EXPECT_NE(MemoryImage::Load(WriteScratchPicture("upper.BMP", bmp), error), nullptr) << error;
    // BMP data under another format's extension is refused: the content is not used to find the
    // right reader.
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("picture.gif", bmp), error), nullptr);
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("picture.tif", bmp), error), nullptr);
    // Each Load gets the same string, so a check of the message has to follow directly after the
    // call it belongs to.
    EXPECT_NE(error.find("picture.tif: not a picture file"), std::string::npos) << error;
    // A file named "bmp" without a dot has no extension, and its valid content does not help it.
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("bmp", bmp), error), nullptr);
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("empty.bmp", {}), error), nullptr);
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
    EXPECT_EQ(MemoryImage::Load(FixturePath("images/missing.bmp"), error), nullptr);
}

// A BMP from its fields; the palette entries and the data follow the 40-byte header.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t sizeImage,
                         uint32_t colours, std::vector<uint8_t> data, uint32_t headerSize = 40) {
    std::vector<uint8_t> out = {'B', 'M'};
    // Appends the low bytes of a value, the lowest first, as BMP stores its fields: le(40, 4)
    // gives 28 00 00 00 in hex.
    auto le = [&out](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    // The file size, followed by the reserved field and the offset of the pixels. Both numbers
    // assume a 40-byte header and four bytes a colour, and are worked out from the arguments, so a
    // case is malformed only where its arguments make it so.
    le(14 + 40 + colours * 4 + data.size(), 4);
    le(0, 4);
    le(14 + 40 + colours * 4, 4);
    // Only this field changes with headerSize. The layout below stays that of the 40-byte header,
    // so the case with 12 tests the check of the field itself.
    le(headerSize, 4);
    le(static_cast<uint32_t>(width), 4);
    // A negative height, which marks a top-down picture, is stored in two's complement: -1 becomes
    // FF FF FF FF.
    le(static_cast<uint32_t>(height), 4);
    le(1, 2);
    le(bits, 2);
    le(compression, 4);
    le(sizeImage, 4);
    le(0, 4);
    le(0, 4);
    le(colours, 4);
    le(0, 4);
    // Gives every palette entry the same bytes, as no test looks at the colours; resize fills only
    // the bytes it adds.
    out.resize(out.size() + colours * 4, 0x40);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// One input that must be refused. The text in message has to occur somewhere in the error, and
// what names the case in a failure; where the test calls Decode, what is also the path whose
// extension chooses the reader.
struct RefusalCase {
    const char* what;
    std::vector<uint8_t> file;
    const char* message;
};

TEST(MemoryImage, MalformedBmpsAreRefusedWithAClearError) {
    // Exactly one row of four 24-bit pixels, 4 * 3 = 12 bytes, which needs no padding.
    const std::vector<uint8_t> row24(12, 0x11);
    // Most limits are missed by the least possible amount. 32769 is one above the largest side,
    // and 32768 * 2049 is one row more than the 64 * 1024 * 1024 pixels allowed, with both sides
    // within their own limit. The 4 x 2 picture needs 24 bytes and gets 12. In the run-length
    // cases a pair is a count and a colour, while a leading 0 starts an escape: 0 ends the row, 1
    // the bitmap, 2 is a delta, and a larger number announces that many literal pixels.
    const std::vector<RefusalCase> cases = {
        {"16 bits per pixel", Bmp(2, 1, 16, 0, 0, 0, {1, 2, 3, 4}), "16 bits per pixel"},
        {"OS/2 header", Bmp(2, 1, 24, 0, 0, 0, row24, 12), "header of 12 bytes"},
        {"bit fields", Bmp(2, 1, 32, 3, 8, 0, {1, 2, 3, 4, 5, 6, 7, 8}), "compression 3"},
        {"pixels past the end", Bmp(4, 2, 24, 0, 0, 0, row24), "past the end of the file"},
        {"size too small for the rows", Bmp(4, 1, 24, 0, 8, 0, row24), "too small for 1 rows of 12 bytes"},
        {"wider than 32768", Bmp(32769, 1, 24, 0, 4, 0, {}), "larger than 32768"},
        {"taller than 32768 top-down", Bmp(1, -32769, 24, 0, 4, 0, {}), "larger than 32768"},
        {"more than 64 Mpixel", Bmp(32768, 2049, 8, 0, 4, 0, {}), "more than 64 Mpixel"},
        {"no width", Bmp(0, 1, 24, 0, 4, 0, {}), "no pixels"},
        {"RLE8 run past the end", Bmp(4, 1, 8, 1, 4, 2, {0, 8, 1, 2}), "past the end of the file"},
        {"RLE8 size past the end", Bmp(4, 1, 8, 1, 40, 2, {4, 1, 0, 1}), "past the end of the file"},
        {"RLE8 early end of bitmap", Bmp(2, 2, 8, 1, 4, 2, {2, 1, 0, 1}), "ends before its last row"},
        {"RLE8 without end of line", Bmp(2, 2, 8, 1, 4, 2, {2, 1, 2, 1}), "ends inside a row"},
        {"RLE8 delta", Bmp(2, 2, 8, 1, 8, 2, {0, 2, 1, 1, 0, 0, 0, 1}), "delta"},
        {"RLE top-down", Bmp(2, -1, 8, 1, 4, 2, {2, 1, 0, 1}), "top-down"},
        {"not a BMP", {'B', 'A', 0, 0}, "not a BMP"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new string for each case, so that the message of one refusal cannot satisfy the check
        // of the next.
        std::string error;
        EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("refused.bmp", c.file), error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(MemoryImage, EveryTruncatedBmpIsRefused) {
    for (const char* name : {"bmp8.bmp", "bmp24.bmp", "rle8.bmp"}) {
        const std::vector<uint8_t> file = PictureFixture(name);
        // Starts with an empty file and stops one byte short of the whole one, which is valid and
        // would load.
        for (size_t length = 0; length < file.size(); ++length) {
            std::string error;
            EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("cut.bmp", {file.begin(), file.begin() + length}), error),
                      nullptr)
                << name << " cut to " << length;
        }
    }
}

// The PNG with its IHDR size replaced (and its checksum mended, so that only the size is wrong).
std::vector<uint8_t> PngOfSize(uint32_t width, uint32_t height = 4) {
    std::vector<uint8_t> file = PictureFixture("png_rgba.png");
    for (int i = 0; i < 4; ++i) {
        // The signature takes 8 bytes and the chunk's length and type 4 each, so the width is at
        // 16 and the height at 20, both with the highest byte first: 32769 is 00 00 80 01.
        file[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        file[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // A PNG checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It is stored directly after them, at 29, and has to be computed once the new size
    // is in place.
    const uLong crc = crc32(0, &file[12], 17);
    for (int i = 0; i < 4; ++i) {
        file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
    return file;
}

TEST(MemoryImage, MalformedPngsAndJpegsAreRefused) {
    std::string error;
    // The control for the cases below: a file rebuilt by PngOfSize with a size that suits its data
    // loads, so a refusal comes from the size and not from the rebuilding.
    EXPECT_NE(MemoryImage::Load(WriteScratchPicture("same.png", PngOfSize(6)), error), nullptr) << error;
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("wide.png", PngOfSize(32769)), error), nullptr);
    EXPECT_NE(error.find("larger than 32768"), std::string::npos) << error;

    const std::vector<uint8_t> png = PictureFixture("png_interlaced.png");
    // The closing IEND chunk is 12 bytes long, so taking 20 off also removes the last 8 bytes of
    // the chunk before it.
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("cut.png", {png.begin(), png.end() - 20}), error), nullptr);
    EXPECT_NE(error.find("Read Error"), std::string::npos) << error;
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("png.bmp", png), error), nullptr);
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("jpeg.png", PictureFixture("jpeg_rgb.jpg")), error), nullptr);

    // The scan data cut short: libjpeg must not make up the missing lines.
    const std::vector<uint8_t> jpeg = PictureFixture("jpeg_rgb.jpg");
    // By default libjpeg answers data that ends early with a mere warning and fills up the rest,
    // so the loader has to turn that into a failure.
    EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("cut.jpg", {jpeg.begin(), jpeg.end() - 100}), error), nullptr);
    EXPECT_NE(error.find("JPEG: "), std::string::npos) << error;
}

// A file cut anywhere either fails or still held every pixel (a JPEG without its end-of-image
// marker, a GIF without its trailer): never a picture with made-up parts.
TEST(MemoryImage, EveryTruncatedPngJpegAndGifFailsOrKeepsEveryPixel) {
    for (const char* name :
         {"png_palette.png", "png_interlaced.png", "jpeg_gray.jpg", "jpeg_cmyk.jpg", "gif_interlaced.gif"}) {
        std::string error;
        auto whole = LoadFixture(name, error);
        ASSERT_NE(whole, nullptr) << error;
        const std::vector<uint8_t> file = PictureFixture(name);
        // Kept for the scratch file, since Load chooses the reader by it.
        const std::string extension = std::string(name).substr(std::string(name).rfind('.'));
        size_t loaded = 0;
        for (size_t length = 0; length < file.size(); ++length) {
            auto cut =
                MemoryImage::Load(WriteScratchPicture("cut" + extension, {file.begin(), file.begin() + length}), error);
            if (cut) {
                ++loaded;
                // Compares header, palette and pixels at once, so a picture that loads from a cut
                // file must equal the whole one in every byte.
                EXPECT_TRUE(std::ranges::equal(cut->block(), whole->block())) << name << " cut to " << length;
            }
        }
        // Only the last few bytes of a file can go without loss of pixels; a JPEG's end marker,
        // for example, has two. The bound catches a reader that starts to accept more cuts, even
        // if their pixels came out right.
        EXPECT_LE(loaded, 3u) << name;
    }
}

TEST(MemoryImage, MalformedGifsAreRefused) {
    const std::vector<uint8_t> gif = PictureFixture("gif_global.gif");
    std::vector<uint8_t> wideScreen = gif;
    // Byte 6 is the low byte of the screen's width. One more makes it 7, while the image stays 6
    // wide and no longer fills the screen.
    ++wideScreen[6];
    std::vector<uint8_t> codeSize = gif;
    // The signature and the screen descriptor take 13 bytes, then comes the global colour table.
    // The low three bits n of byte 10 give its length as 3 * 2^(n+1) bytes; for n = 1 that is 12,
    // which puts the image descriptor at 25.
    const size_t descriptor = 13 + (size_t{3} << ((gif[10] & 7) + 1));
    // 0x2C introduces an image. The check stops the test if the fixture ever gets an extension
    // block in front of it, as the offsets below would then change the wrong bytes.
    ASSERT_EQ(codeSize[descriptor], 0x2C);
    // The descriptor is 10 bytes long and the code size follows it. LZW codes in a GIF have at
    // most 12 bits and the first ones are a bit longer than the code size, so 12 cannot be valid.
    codeSize[descriptor + 10] = 12;
    std::vector<uint8_t> trailerFirst = gif;
    // 0x3B is the trailer, which the expected message names in decimal as block 59.
    trailerFirst[descriptor] = 0x3B;
    // Taking three bytes off removes the trailer, the empty block that ends the data and the last
    // data byte, and with it the end code. The "no image" case stops just before the image
    // descriptor.
    const std::vector<RefusalCase> cases = {
        {"image smaller than its screen", wideScreen, "does not fill its 7 x 5 screen"},
        {"code size 12", codeSize, "no valid code size"},
        {"trailer before the image", trailerFirst, "no image before block 59"},
        {"no end code", {gif.begin(), gif.end() - 3}, "ends before its end code"},
        {"no image", {gif.begin(), gif.begin() + static_cast<long>(descriptor)}, "ends before its first image"},
        {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a GIF"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(MemoryImage::Load(WriteScratchPicture("refused.gif", c.file), error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The fixture with the 16-bit big-endian width and height of its SOF0 marker replaced.
std::vector<uint8_t> JpegOfSize(uint16_t width, uint16_t height) {
    std::vector<uint8_t> file = PictureFixture("jpeg_rgb.jpg");
    const std::vector<uint8_t> sof = {0xFF, 0xC0};
    // Finds the first FF C0, so the fixture has to be a baseline JPEG. The marker is followed by a
    // two-byte length and one byte for the precision, which puts the height at 5 and the width
    // after it at 7.
    const auto at = std::search(file.begin(), file.end(), sof.begin(), sof.end()) - file.begin();
    file[static_cast<size_t>(at) + 5] = static_cast<uint8_t>(height >> 8);
    file[static_cast<size_t>(at) + 6] = static_cast<uint8_t>(height);
    file[static_cast<size_t>(at) + 7] = static_cast<uint8_t>(width >> 8);
    file[static_cast<size_t>(at) + 8] = static_cast<uint8_t>(width);
    return file;
}

// The fixture with its logical screen and its image both of the given size.
std::vector<uint8_t> GifOfSize(uint16_t width, uint16_t height) {
    std::vector<uint8_t> file = PictureFixture("gif_global.gif");
    const size_t descriptor = 13 + (size_t{3} << ((file[10] & 7) + 1));
    // The screen's size is at byte 6, and the image's comes after its introducer and its left and
    // top position, 5 bytes into the descriptor. Both must change together, or the picture would
    // be refused for not filling its screen. GIF stores the low byte first: 8192 is 00 20.
    for (const size_t at : {size_t{6}, descriptor + 5}) {
        file[at] = static_cast<uint8_t>(width);
        file[at + 1] = static_cast<uint8_t>(width >> 8);
        file[at + 2] = static_cast<uint8_t>(height);
        file[at + 3] = static_cast<uint8_t>(height >> 8);
    }
    return file;
}

// A file of a few bytes whose header claims tens of millions of pixels is refused from what its
// data can hold, before the picture is made: the child that loads it cannot map 64 MiB more.
TEST(MemoryImage, SmallFilesClaimingHugePicturesAreRefusedBeforeThePictureIsMade) {
    // Seven two-byte codes, among them three ends of line and the end of the bitmap; 7874 rows
    // would need at least one such code each, or 15748 bytes.
    const std::vector<uint8_t> runs = {255, 1, 255, 1, 0, 0, 255, 1, 0, 0, 0, 0, 0, 1};
    // No case goes over the limit of 64 Mpixel: 7874 * 7874 and 8000 * 8000 stay below it and 8192
    // * 8192 meets it exactly. The refusal therefore has to come from the length of the data. The
    // GIF's data still holds its original 6 x 5 = 30 pixels.
    const std::vector<RefusalCase> cases = {
        {"huge.bmp", Bmp(7874, 7874, 8, 1, 14, 2, runs), "run-length data of 14 bytes cannot hold 7874 rows"},
        {"huge.bmp", Bmp(7874, 7874, 4, 2, 14, 2, runs), "run-length data of 14 bytes cannot hold 7874 rows"},
        {"huge.bmp", Bmp(8000, 8000, 24, 0, 0, 0, runs), "past the end of the file"},
        {"huge.png", PngOfSize(8192, 8192), "cannot hold a picture of 8192 x 8192"},
        {"huge.jpg", JpegOfSize(8192, 8192), "cannot hold a picture of 8192 x 8192"},
        {"huge.gif", GifOfSize(8192, 8192), "ends after 30 of its 8192 x 8192 pixels"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.message);
        EXPECT_LT(c.file.size(), 1000u);
        EXPECT_TRUE(test::SucceedsWithinAddressSpace(64 << 20, [&c] {
            std::string error;
            // Decode takes the bytes from memory, and no file of the name in what has to exist.
            const bool refused =
                MemoryImage::Decode(c.what, c.file, error) == nullptr && error.find(c.message) != std::string::npos;
            if (!refused) {
                // The check runs in a child process, where a failed EXPECT would not reach the
                // parent's result. It returns a bool instead and prints the message it did get.
                std::fprintf(stderr, "%s: %s\n", c.what, error.c_str());
            }
            return refused;
        }));
    }
}

// A run-length BMP of 4096 x 4096 pixels is 8 KiB of end-of-line codes, and the picture 64 MiB:
// it loads within 96 MiB, so its block is made once and never copied.
TEST(MemoryImage, ALargePictureIsMadeOnce) {
    // Every pair 0, 0 ends a row without drawing a pixel, so two bytes stand for each of the 4096
    // rows.
    std::vector<uint8_t> rows(2 * 4096, 0);
    // Turns the last pair into 0, 1, the end of the bitmap, which also ends the last row.
    rows.back() = 1;
    const std::vector<uint8_t> file = Bmp(4096, 4096, 8, 1, static_cast<uint32_t>(rows.size()), 2, rows);
    // The limit lies between one block of 64 MiB and two, which would need 128 MiB.
    EXPECT_TRUE(test::SucceedsWithinAddressSpace(96 << 20, [&file] {
        std::string error;
        const std::unique_ptr<MemoryImage> image = MemoryImage::Decode("large.bmp", file, error);
        return image && (*image)->biSizeImage == 4096u * 4096 * 4;
    }));
}

TEST(MemoryImage, CopiesOwnTheirBlockAndShareTheGlyphWidth) {
    BitmapInfoHeader header;
    header.biWidth = 2;
    header.biHeight = 1;
    header.biBitCount = 8;
    header.biClrUsed = 2;
    // Two 8-bit pixels padded to a row of four bytes; the two zeros at the end of pixels are that
    // padding.
    header.biSizeImage = 4;
    const std::vector<uint8_t> palette = {1, 2, 3, 0, 4, 5, 6, 0};
    const std::vector<uint8_t> pixels = {0, 1, 0, 0};
    MemoryImage image(header, palette, pixels);
    EXPECT_EQ(image.block().size(), 40u + 8 + 4);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), image.palette().begin()));
    EXPECT_EQ(image.pixels()[1], 1);

    int width = 7;
    // The image keeps the address of width and not its value, so the variable has to outlive every
    // image that refers to it, copies included.
    image.setGlyph('A', &width, 9);
    image.setFilename("font.s");
    MemoryImage copy(image);
    // The original is changed only after the copy was made, so the checks below would show a block
    // or a file name that the two still shared.
    image.pixels()[1] = 0;
    image.setFilename("");
    EXPECT_EQ(copy.pixels()[1], 1);
    EXPECT_EQ(copy.getFilename(), "font.s");
    EXPECT_TRUE(image.getFilename().empty());
    // Written through the copy and read through the original: both refer to the same variable.
    copy.setGlyphWidth(11);
    EXPECT_EQ(image.getGlyphWidth(), 11);
    EXPECT_EQ(copy.getGlyphChar(), 'A');
    EXPECT_EQ(copy.getGlyphAscent(), 9);

    MemoryImage blank = MemoryImage::Blank32(1, 1);
    EXPECT_EQ(blank.getGlyphWidth(), 0);
    // Without a glyph there is no variable to write to, so setting a width does nothing and
    // reading it gives 0.
    blank.setGlyphWidth(3);
    EXPECT_EQ(blank.getGlyphWidth(), 0);
    // Assigning over a picture with a block of another size has to replace the whole block and the
    // attributes with it.
    blank = copy;
    EXPECT_EQ(blank.block().size(), copy.block().size());
    EXPECT_EQ(blank.getFilename(), "font.s");
    const MemoryImage& self = blank;
    // Self-assignment through a second name for the same object; an assignment that freed its
    // block before copying would lose the pixels checked next.
    blank = self;
    EXPECT_EQ(blank.pixels()[1], 1);
    EXPECT_FALSE(blank.isImported());
    blank.setImported(true);
    EXPECT_TRUE(blank.isImported());
}

} // namespace
} // namespace qor::tools

/*
 * Checks that a compressed block can be read back and that its layout stays fixed: magic at offset
 * 0, plain length at 4, total length at 8, raw deflate stream from 12, the whole padded to an even
 * size. Blocks come from the Compress helper, then go through both the reader under test and zlib
 * directly, so a writer and reader that agreed on a wrong format would still fail. The later tests
 * change one header field, the size or the stream of a good block and expect the reader to refuse
 * it.
 */
#include "common/MemZip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace qor {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
    // The first three bytes promote to non-negative ints, but a top byte of 0x80 or more would
    // reach the sign bit, so it is widened to unsigned first. Nothing is bounds-checked: at + 4
    // must not exceed the size.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void SetLe32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> RandomBytes(std::size_t n) {
    // The fixed seed makes equal lengths give equal bytes, so a failure repeats. Random bytes
    // hardly compress, which keeps the stream long.
    std::mt19937 gen(20261213);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}

// Inflates the stream from offset 12 up to the total length with zlib alone, as the
// firmware does, so the format is checked independently of our reader.
std::vector<uint8_t> InflateRaw(const std::vector<uint8_t>& block, std::size_t expected) {
    // The spare byte keeps the output pointer non-null for an empty input, which zlib requires,
    // and lets a stream that is one byte too long show up as a wrong size.
    std::vector<uint8_t> out(expected + 1);
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum, over a 32 KiB
    // window.
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<uint8_t*>(block.data() + 12);
    z.avail_in = static_cast<uInt>(Le32(block, 8) - 12);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> block;
    const int64_t total = MemZipCompress(data, &block);
    EXPECT_EQ(total, static_cast<int64_t>(block.size()));
    return block;
}

TEST(MemZip, RoundTripsAndKeepsTheLayout) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, {0x41}, {0x41, 0x42}, {1, 2, 3}, RandomBytes(1 << 20), std::vector<uint8_t>(1 << 20, 0)};
    for (const auto& data : inputs) {
        SCOPED_TRACE(data.size());
        const std::vector<uint8_t> block = Compress(data);
        ASSERT_GE(block.size(), 12u);
        EXPECT_EQ(block.size() % 2, 0u);
        EXPECT_EQ(Le32(block, 0), MemZipMagic);
        // Comparing the bytes as well as the number pins the byte order of the magic.
        EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "zFED");
        EXPECT_EQ(Le32(block, 4), data.size());
        EXPECT_EQ(Le32(block, 8), block.size());
        EXPECT_EQ(MemZipTotalLength(block), block.size());
        EXPECT_EQ(InflateRaw(block, data.size()), data);

        std::vector<uint8_t> back;
        std::string error;
        ASSERT_TRUE(MemZipDecompress(block, back, error)) << error;
        EXPECT_EQ(back, data);

        // A block inside a longer image reads the same.
        std::vector<uint8_t> image = block;
        image.resize(image.size() + 7, 0xEE);
        ASSERT_TRUE(MemZipDecompress(image, back, error)) << error;
        EXPECT_EQ(back, data);
        EXPECT_EQ(MemZipTotalLength(image), block.size());
    }
}

TEST(MemZip, SameBytesGiveTheSameBlockAndNoBlockGivesZero) {
    const auto data = RandomBytes(5000);
    EXPECT_EQ(Compress(data), Compress(data));
    EXPECT_EQ(MemZipCompress(data, nullptr), 0);
}

TEST(MemZip, TotalLengthNeedsTheMagicAndAHeader) {
    std::vector<uint8_t> block = Compress({1, 2, 3});
    // Eleven bytes are one short of the header, although the magic itself is intact.
    EXPECT_EQ(MemZipTotalLength(std::span<const uint8_t>(block.data(), 11)), 0u);
    EXPECT_EQ(MemZipTotalLength({}), 0u);
    block[0] ^= 0x01;
    EXPECT_EQ(MemZipTotalLength(block), 0u);
}

// The lambdas capture nothing, so they convert to plain function pointers.
struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
};

const Damage Damages[] = {
    {"header cut short", [](std::vector<uint8_t>& b) { b.resize(11); }},
    {"block cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 2); }},
    {"magic damaged", [](std::vector<uint8_t>& b) { b[3] = 'X'; }},
    {"total below header", [](std::vector<uint8_t>& b) { SetLe32(b, 8, 10); }},
    {"total odd", [](std::vector<uint8_t>& b) { SetLe32(b, 8, Le32(b, 8) - 1); }},
    {"total beyond the bytes", [](std::vector<uint8_t>& b) { SetLe32(b, 8, Le32(b, 8) + 2); }},
    {"total too long for the stream",
     [](std::vector<uint8_t>& b) {
         // The two bytes are really added, so the total agrees with the size and only the end of
         // the stream can reveal the damage.
         b.resize(b.size() + 2, 0);
         SetLe32(b, 8, Le32(b, 8) + 2);
     }},
    {"total cuts the stream", [](std::vector<uint8_t>& b) { SetLe32(b, 8, Le32(b, 8) - 2); }},
    {"length too small", [](std::vector<uint8_t>& b) { SetLe32(b, 4, Le32(b, 4) - 1); }},
    {"length too large", [](std::vector<uint8_t>& b) { SetLe32(b, 4, Le32(b, 4) + 1); }},
    {"length impossible", [](std::vector<uint8_t>& b) { SetLe32(b, 4, 0xFFFFFFF0u); }},
    {"stream garbage",
     [](std::vector<uint8_t>& b) {
         // With all bits set, the first byte announces block type 3, which deflate reserves as
         // invalid.
         for (std::size_t i = 12; i < b.size(); ++i)
             b[i] = 0xFF;
     }},
};

TEST(MemZip, ReaderRefusesDamagedBlocks) {
    const auto data = RandomBytes(3000);
    for (const Damage& d : Damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> block = Compress(data);
        d.apply(block);
        // The leftover byte proves that a refusal empties the output.
        std::vector<uint8_t> out = {9};
        std::string error;
        EXPECT_FALSE(MemZipDecompress(block, out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(out.empty());
    }
}

TEST(MemZip, ReaderRefusesLyingLengthsOnTinyBlocks) {
    for (const std::vector<uint8_t>& data : {std::vector<uint8_t>{}, std::vector<uint8_t>{7}}) {
        std::vector<uint8_t> block = Compress(data);
        SetLe32(block, 4, Le32(block, 4) + 1);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(MemZipDecompress(block, out, error));
        // For the empty input a length of 0 is the true one, so only the one-byte block can
        // understate it.
        if (!data.empty()) {
            block = Compress(data);
            SetLe32(block, 4, 0);
            EXPECT_FALSE(MemZipDecompress(block, out, error));
        }
    }
}

} // namespace
} // namespace qor

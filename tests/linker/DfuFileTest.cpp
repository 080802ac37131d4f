// DFU files: fragments with their headers and 0xFF padding, the byte-reversed file header
// and the USB DFU suffix, whose CRC-32 is checked by a bitwise implementation of its own.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/DfuFile.h"

namespace qor::kyvbind::test {
namespace {

// The DFU suffix CRC, bit by bit: reflected 0xEDB88320, start 0xFFFFFFFF, no final inversion.
uint32_t BitwiseCrc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

uint32_t Byte(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s.at(at));
}
uint32_t Le16(const std::string& s, size_t at) {
    return Byte(s, at) | Byte(s, at + 1) << 8;
}
uint32_t Le32(const std::string& s, size_t at) {
    return Le16(s, at) | Le16(s, at + 2) << 16;
}

std::vector<uint8_t> Data(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

const DfuParameters Params{512, 0x1234, 0x5678, 0x9ABC, 0x00010000, 0};

TEST(DfuFile, ThreeFragmentsForOneByteMore) {
    const std::vector<uint8_t> data = Data(1001);
    const std::string file = DfuFileBytes(data.data(), data.size(), Params).value();
    const size_t header = 16 + 4;
    ASSERT_EQ(file.size(), 3 * 512 + header + 16);
    for (size_t f = 0; f < 3; ++f) {
        const size_t at = f * 512;
        EXPECT_EQ(Le32(file, at), 0x00010000u + 250u * f);
        EXPECT_EQ(Le16(file, at + 4), 250u);
        EXPECT_EQ(Le16(file, at + 6), 0x4B45u);
        EXPECT_EQ(Le32(file, at + 8), 0u);
    }
    EXPECT_EQ(file.substr(12, 500), std::string(data.begin(), data.begin() + 500));
    EXPECT_EQ(file.substr(512 + 12, 500), std::string(data.begin() + 500, data.begin() + 1000));
    EXPECT_EQ(Byte(file, 1024 + 12), data[1000]);
    EXPECT_EQ(file.substr(1024 + 13, 499), std::string(499, '\xFF'));

    // The header, written last byte first: "KELV", 0x01, 0x20, the header length, the DFU
    // product, the payload, the entry count, the fragment count and two zero bytes.
    const std::string forward{'K',
                              'E',
                              'L',
                              'V',
                              0x01,
                              0x20,
                              0,
                              20,
                              static_cast<char>(0x9A),
                              static_cast<char>(0xBC),
                              0x01,
                              static_cast<char>(0xF4),
                              0,
                              1,
                              0,
                              0,
                              0,
                              3,
                              0,
                              0};
    EXPECT_EQ(file.substr(1536, header), std::string(forward.rbegin(), forward.rend()));
    EXPECT_EQ(file.substr(1536 + header - 6, 6), std::string("\x20\x01VLEK"));

    const std::string suffix = file.substr(file.size() - 16);
    EXPECT_EQ(Le16(suffix, 0), 0xFFFFu); // device value 0
    EXPECT_EQ(Le16(suffix, 2), 0x5678u);
    EXPECT_EQ(Le16(suffix, 4), 0x1234u);
    EXPECT_EQ(Le16(suffix, 6), 0x0100u);
    EXPECT_EQ(suffix.substr(8, 4), std::string("UFD\x10"));
    EXPECT_EQ(Le32(suffix, 12), BitwiseCrc(file.substr(0, file.size() - 4)));
}

TEST(DfuFile, FragmentCountsAndEdges) {
    const std::vector<uint8_t> data = Data(1000);
    const std::string two = DfuFileBytes(data.data(), data.size(), Params).value();
    EXPECT_EQ(two.size(), 2 * 512 + 20 + 16u);
    EXPECT_EQ(two.substr(512 + 12, 500), std::string(data.begin() + 500, data.end()));

    DfuParameters device = Params;
    device.deviceValue = 0x0203;
    const std::string empty = DfuFileBytes(nullptr, 0, device).value();
    ASSERT_EQ(empty.size(), 16u + 16u); // no entry: header of 16 bytes, then the suffix
    EXPECT_EQ(Byte(empty, 8), 16u);     // header length, low byte (reversed)
    EXPECT_EQ(Le16(empty, 16), 0x0203u);
    EXPECT_EQ(Le32(empty, 28), BitwiseCrc(empty.substr(0, 28)));

    DfuParameters tiny = Params;
    tiny.fragmentSize = 12;
    EXPECT_EQ(DfuFileBytes(data.data(), data.size(), tiny).value(), "");

    DfuParameters huge = Params;
    huge.fragmentSize = 0x10000 + 12;
    EXPECT_FALSE(DfuFileBytes(data.data(), data.size(), huge).has_value());
}

// The DFU file of a link holds the binary image, and only a usable fragment size gives one.
TEST(DfuFile, WrittenFromTheLinkedImage) {
    const auto dir = ScratchDir();
    const LinkRun run =
        RunKyvbind(dir, {"-r", "-f", "bin", "-U", "40C,1234,5678,9ABC,100", "-o", "x.bin", Fixture("image.o")});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string image = ReadFileBytes(dir / "x.bin");
    DfuParameters params{0x40C, 0x1234, 0x5678, 0x9ABC, 0x100, 0};
    EXPECT_EQ(ReadFileBytes(dir / "x.dfu"),
              DfuFileBytes(reinterpret_cast<const uint8_t*>(image.data()), image.size(), params).value());
    EXPECT_TRUE(IsUsableDfuFragmentSize(14));
    for (const uint32_t size : {0u, 12u, 13u, 0x40Du, 0x10000u + 14u})
        EXPECT_FALSE(IsUsableDfuFragmentSize(size)) << size;
}

} // namespace
} // namespace qor::kyvbind::test

// The marker scan reads a bounded prefix only: the marker sits in the image's first block, and
// an embedded image may be large.
#include "buildsys/ImageTraceMarker.h"

#include "common/Paths.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace qor {

namespace {

constexpr size_t ScannedBytes = 0x20000;

bool IsMarkerLength(uint16_t word) {
    return (word & 0xFF) == 0 && word <= 0x400;
}

} // namespace

bool IsMarkedImageFile(const std::string& path) {
    if (path.empty())
        return false;
    std::ifstream in(PathToFileSystem(path), std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes(ScannedBytes);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const size_t words = static_cast<size_t>(in.gcount()) / 2;
    int state = 0;
    for (size_t i = 0; i < words; ++i) {
        const uint16_t word =
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        switch (state) {
        case 0:
            state = 1;
            break;
        case 1:
            state = IsMarkerLength(word) ? 2 : 0;
            break;
        case 2:
            state = word == 0xD0CE ? 3 : 0;
            break;
        default:
            if (size_t{word} == i + 1)
                return true;
            state = 0;
            break;
        }
    }
    return false;
}

} // namespace qor

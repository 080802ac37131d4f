// DFU file layout. Fragment fields are little-endian; the file header is built big-endian and
// then written last byte first, so that the magic "KELV" ends up reversed right before the
// suffix, where the target's tools look for it from the end of the file.
#include "linker/DfuFile.h"

#include "linker/LinkLog.h"
#include "linker/OutputFiles.h"

#include <algorithm>
#include <utility>
#include <zlib.h>

namespace qor::kyvbind {

namespace {

// Turns the words of an image, from the start offset on, into one DFU file held in a string.
// WriteDfuImage splits each word into two bytes, low byte first, DfuFileBytes wraps them in
// fragments, header and suffix, and AddImageFile receives the finished string. A fragment size
// that DfuFileBytes turns down ends in an error message and no file.
constexpr uint16_t FirmwareSignature = 0x4B45;
constexpr uint32_t MaxPayload = 0xFFFF; // carried in 16-bit header fields

void Le16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFFu);
    out += static_cast<char>((v >> 8) & 0xFFu);
}

void Le32(std::string& out, uint32_t v) {
    Le16(out, v & 0xFFFFu);
    Le16(out, v >> 16);
}

void Be16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFFu);
    out += static_cast<char>(v & 0xFFu);
}

void Be32(std::string& out, uint32_t v) {
    Be16(out, v >> 16);
    Be16(out, v & 0xFFFFu);
}

} // namespace

uint32_t DfuCrc32(const uint8_t* bytes, size_t count) {
    // zlib gives the CRC-32 with its final inversion; the DFU suffix carries it without.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt, so a larger buffer goes through in chunks of at most 1 GiB,
    // each continuing from the previous crc.
    while (count > 0) {
        const auto chunk = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        count -= chunk;
    }
    return ~static_cast<uint32_t>(crc);
}

// The comparison with the header size comes before the subtraction, which would otherwise wrap.
// Usable sizes are the even ones from 14 to 65546.
bool IsUsableDfuFragmentSize(uint32_t fragmentSize) {
    return fragmentSize % 2 == 0 && fragmentSize > DfuFragmentHeader && fragmentSize - DfuFragmentHeader <= MaxPayload;
}

std::optional<std::string> DfuFileBytes(const uint8_t* bytes, size_t count, const DfuParameters& dfu) {
    std::string out;
    if (dfu.fragmentSize <= DfuFragmentHeader)
        return out;
    const uint32_t payload = dfu.fragmentSize - DfuFragmentHeader;
    if (payload > MaxPayload)
        return std::nullopt;
    const uint32_t entries = count > 0 ? 1 : 0;
    // Rounds up: fragment size 1036 leaves a payload of 1024, so 2500 bytes need (2500 + 1023) /
    // 1024 = 3 fragments, the last with 452 data bytes and 572 of 0xFF. Without data there are no
    // fragments, only header and suffix.
    const size_t fragments = (count + payload - 1) / payload;
    out.reserve(fragments * dfu.fragmentSize + 32);
    uint32_t address = dfu.loadAddress;
    for (size_t f = 0; f < fragments; ++f) {
        Le32(out, address);
        Le16(out, payload / 2);
        Le16(out, FirmwareSignature);
        Le32(out, 0);
        const size_t from = f * payload;
        const size_t data = std::min<size_t>(payload, count - from);
        out.append(reinterpret_cast<const char*>(bytes) + from, data);
        out.append(payload - data, '\xFF');
        // Addresses count 16-bit words: a payload of 1024 bytes moves on by 512.
        address += payload / 2;
    }

    std::string header = "KELV";
    header += '\x01';
    header += '\x20';
    // The header's own length: 16 bytes, or 20 when the fragment count is present.
    Be16(header, 16 + 4 * entries);
    Be16(header, dfu.dfuProduct);
    Be16(header, payload);
    Be16(header, entries);
    if (entries > 0)
        Be32(header, static_cast<uint32_t>(fragments));
    Be16(header, 0);
    out.append(header.rbegin(), header.rend());

    Le16(out, dfu.deviceValue != 0 ? dfu.deviceValue : 0xFFFF);
    Le16(out, dfu.product);
    Le16(out, dfu.vendor);
    Le16(out, 0x0100);
    out += "UFD";
    out += static_cast<char>(16);
    // The argument is computed before Le32 appends, so the CRC covers the fragments, the header
    // and the first 12 suffix bytes, but not itself.
    Le32(out, DfuCrc32(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    return out;
}

void WriteDfuImage(LinkContext& ctx, const std::string& path, const std::vector<uint16_t>& words, uint32_t start) {
    const DfuParameters& dfu = ctx.options.dfu;
    LinkProgress(ctx, "Creating %s: Vendor %04X, Product %04X,  Product(DFU) %04X, Start %08X, Fragment Size %u...\n",
                 path.c_str(), dfu.vendor, dfu.product, dfu.dfuProduct, dfu.loadAddress, dfu.fragmentSize);
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() > start ? 2 * (words.size() - start) : 0);
    for (size_t i = start; i < words.size(); ++i) {
        bytes.push_back(static_cast<uint8_t>(words[i] & 0xFFu));
        bytes.push_back(static_cast<uint8_t>(words[i] >> 8));
    }
    std::optional<std::string> file = DfuFileBytes(bytes.data(), bytes.size(), dfu);
    // None means a payload above 0xFFFF, an empty string a size of 12 or less.
    if (!file || file->empty()) {
        LinkError(ctx, "Error: DFU Fragment Size %u not usable\n", dfu.fragmentSize);
        return;
    }
    AddImageFile(ctx, path, std::move(*file), "");
}

} // namespace qor::kyvbind

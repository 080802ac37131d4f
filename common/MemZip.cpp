/*
 * Packs bytes into a block and unpacks them again, each with a single zlib call on buffers sized
 * beforehand. Compression writes the header first and fills in the total length once the stream's
 * size is known. Decompression checks the header against the bytes present before it allocates,
 * then checks zlib's own counts against the header. ZLIB_CONST must be defined before zlib.h is
 * included, since it lets next_in take the const input pointers.
 */
#define ZLIB_CONST
#include "common/MemZip.h"

#include <zlib.h>

#include <limits>

namespace qor {
namespace {

// Deflate cannot expand data by more than 1032 to 1 (a 258-byte match in two one-bit codes),
// so an uncompressed length above this bound is a lie, found before anything is allocated.
constexpr uint64_t MaxInflateRatio = 1032;

// Storing byte by byte gives the same layout on every host and needs no alignment: 0x4445467A
// becomes 7A 46 45 44.
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

// `block` is cleared before `data` is read, so `data` must not be a view into it.
int64_t MemZipCompress(std::span<const uint8_t> data, std::vector<uint8_t>* block) {
    if (block)
        block->clear();
    constexpr uint64_t maxField = std::numeric_limits<uint32_t>::max();
    if (data.size() > maxField)
        return -1;

    z_stream z{};
    // Negative window bits select raw deflate without zlib's header and checksum; MemZipDecompress
    // has to pass the same -15.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    // Room for the header, the worst-case stream and the padding byte, so that a single
    // finishing call always has the space it needs, however short the input.
    const uint64_t bound = deflateBound(&z, static_cast<uLong>(data.size()));
    // avail_out and the stored total are 32 bits wide, so too large a bound is refused even if the
    // real stream might have fitted.
    if (MemZipHeaderSize + bound + 1 > maxField) {
        deflateEnd(&z);
        return -1;
    }
    std::vector<uint8_t> buffer(MemZipHeaderSize + bound + 1);
    PutLe32(buffer.data(), MemZipMagic);
    PutLe32(buffer.data() + 4, static_cast<uint32_t>(data.size()));
    PutLe32(buffer.data() + 8, 0);

    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = buffer.data() + MemZipHeaderSize;
    z.avail_out = static_cast<uInt>(bound + 1);
    const int rc = deflate(&z, Z_FINISH);
    const uint64_t streamSize = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return -1;

    uint64_t total = MemZipHeaderSize + streamSize;
    // A 5-byte stream gives 12 + 5 = 17, raised to 18 with the extra byte allocated above.
    if (total % 2 != 0)
        buffer[total++] = 0;
    buffer.resize(total);
    PutLe32(buffer.data() + 8, static_cast<uint32_t>(total));
    // The compression has run in full by now, so 0 means that a block could be made.
    if (!block)
        return 0;
    *block = std::move(buffer);
    return static_cast<int64_t>(total);
}

// Only the header is read: the result may be larger than block.size().
uint32_t MemZipTotalLength(std::span<const uint8_t> block) {
    if (block.size() < MemZipHeaderSize || GetLe32(block.data()) != MemZipMagic)
        return 0;
    return GetLe32(block.data() + 8);
}

bool MemZipDecompress(std::span<const uint8_t> block, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (block.size() < MemZipHeaderSize) {
        error = "compressed block shorter than its 12-byte header";
        return false;
    }
    if (GetLe32(block.data()) != MemZipMagic) {
        error = "not a zFED compressed block";
        return false;
    }
    const uint32_t length = GetLe32(block.data() + 4);
    const uint32_t total = GetLe32(block.data() + 8);
    if (total < MemZipHeaderSize || total % 2 != 0) {
        error = "compressed block has an invalid total length " + std::to_string(total);
        return false;
    }
    if (total > block.size()) {
        error = "compressed block is truncated: total length " + std::to_string(total) + ", " +
                std::to_string(block.size()) + " bytes present";
        return false;
    }
    const uint64_t streamBytes = total - MemZipHeaderSize;
    // The product is 64-bit and cannot overflow. Two stream bytes allow at most 2064 bytes, so a
    // claimed length of 3000 fails here.
    if (length > streamBytes * MaxInflateRatio) {
        error = "compressed block claims " + std::to_string(length) + " bytes from " + std::to_string(streamBytes) +
                " bytes of data";
        return false;
    }

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        error = "cannot start the decompressor";
        return false;
    }
    out.resize(length);
    uint8_t spare = 0; // inflate refuses a null output pointer, even for no output
    z.next_in = block.data() + MemZipHeaderSize;
    z.avail_in = static_cast<uInt>(streamBytes);
    z.next_out = length != 0 ? out.data() : &spare;
    z.avail_out = static_cast<uInt>(length);
    const int rc = inflate(&z, Z_FINISH);
    const uint64_t produced = z.total_out;
    const uint64_t consumed = z.total_in;
    inflateEnd(&z);

    // Success needs the stream to end, fill `out` exactly and account for the whole block. The
    // last term rounds up to even: 5 or 6 consumed bytes both require a total of 18.
    if (rc == Z_STREAM_END && produced == length && (MemZipHeaderSize + consumed + 1) / 2 * 2 == total)
        return true;

    if (rc == Z_DATA_ERROR)
        error = "compressed block holds invalid deflate data";
    else if (rc == Z_STREAM_END && produced != length)
        error = "compressed block unpacks to " + std::to_string(produced) + " bytes, its header says " +
                std::to_string(length);
    else if (rc == Z_STREAM_END)
        error = "compressed block's total length " + std::to_string(total) + " does not match its data";
    else if (produced == length)
        error = "compressed block unpacks to more than the " + std::to_string(length) + " bytes its header says";
    else
        error = "compressed block's deflate data ends early";
    // Drops any bytes unpacked before the failure.
    out.clear();
    return false;
}

} // namespace qor

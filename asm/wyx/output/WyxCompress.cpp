// Compression of a Wyx image into one zFED block, and the check that pass 2 produced the
// block that the including pass 1 reserved room for.
#include "asm/wyx/output/WyxImageOutput.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "common/MemZip.h"
#include "common/Numbers.h"

namespace qor {
namespace {

// Packs the image into a block, keeps it only if its size and header agree, and places it as
// object lines of one 16-bit word each. The block and size of the first compression stay in the
// object until the final pass, which sets them aside, compresses again and compares the two. A
// clear between these passes would empty the first block and leave nothing to compare with.
uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The index counts 16-bit words, low byte first: the bytes 34 12 at index 0 give 0x1234. The
// caller keeps the index below half the block size.
uint32_t BlockWord(const std::vector<uint8_t>& block, size_t index) {
    return static_cast<uint32_t>(block[2 * index]) | static_cast<uint32_t>(block[2 * index + 1]) << 8;
}

} // namespace

void WyxImageOutput::CompressImage() {
    // Emptied first, so each early return leaves size 0 and no block.
    compressedSize_ = 0;
    block_.clear();
    if (image_.Size() == 0)
        return;

    const std::vector<uint8_t> bytes = image_.Bytes();
    std::vector<uint8_t> block;
    const int64_t total = MemZipCompress(bytes, &block);
    // A block that fails these checks can only come from an internal failure; it is not placed
    // into the Kyv code.
    if (total < 0 || block.size() < MemZipHeaderSize || block.size() % 2 != 0 ||
        static_cast<uint64_t>(total) != block.size()) {
        environment_.ShowMessage("Internal error: MemZip returns invalid size");
        return;
    }
    // The reads do not check bounds and rely on the size test above. The header must repeat both
    // the unpacked and the packed byte count.
    if (ReadLe32(block, 0) != MemZipMagic || ReadLe32(block, 4) != bytes.size() || ReadLe32(block, 8) != block.size()) {
        environment_.ShowMessage("Internal error: Invalid MemZip header");
        return;
    }
    compressedSize_ = static_cast<int32_t>(block.size() / 2);
    block_ = std::move(block);
    // The trial needs the block and its size, but must not place anything into the Kyv code.
    if (imageOnly_)
        return;

    const uint32_t area = static_cast<uint32_t>(placement_.area);
    const bool recordFormat1 = placement_.recordFormat1;
    for (size_t i = 0; i < static_cast<size_t>(compressedSize_); ++i) {
        const uint32_t word = BlockWord(block_, i);
        // The start is a word address and is doubled to bytes: start 0x100 and word 3 give 0x206.
        const uint32_t address = 2u * static_cast<uint32_t>(placement_.start) + 2u * static_cast<uint32_t>(i);
        if (recordFormat1) {
            objectLines_.Add("T " + HexWordSpaced(address) + " " + HexWordSpaced(word));
            objectLines_.Add("U 00 00 " + HexWordSpaced(area));
        } else {
            objectLines_.Add("V " + HexString2(area) + (address < 0x10000 ? HexString4(address) : HexString6(address)) +
                             " " + HexString4(word));
        }
    }
}

void WyxImageOutput::CompressAgainAndCompare(const WyxSourceLocation& at) {
    // Moved out before the new compression, which clears block_.
    const std::vector<uint8_t> pass1Block = std::move(block_);
    const int32_t pass1Size = compressedSize_;
    CompressImage();
    ComparePass1Block(at, pass1Block, pass1Size);
}

void WyxImageOutput::ComparePass1Block(const WyxSourceLocation& at, const std::vector<uint8_t>& pass1Block,
                                       int32_t pass1Size) {
    const std::string head = "Wyx deflate error - mismatch between pass1 and pass2: ";
    // The sizes must be equal before the loop, since it reads both blocks up to one common count.
    if (pass1Size != compressedSize_) {
        diagnostics_.ReportError(at, head + "Size Mismatch " + HexString4(static_cast<uint32_t>(pass1Size)) + "/" +
                                         HexString4(static_cast<uint32_t>(compressedSize_)));
        return;
    }
    for (size_t i = 0; i < static_cast<size_t>(compressedSize_); ++i) {
        const uint32_t before = BlockWord(pass1Block, i);
        const uint32_t after = BlockWord(block_, i);
        if (before != after) {
            diagnostics_.ReportError(at, head + "Mismatch at " + HexString4(static_cast<uint32_t>(i)) + ": " +
                                             HexString4(before) + "/" + HexString4(after));
            return;
        }
    }
}

} // namespace qor

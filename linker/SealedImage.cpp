// Counter-mode sealing of image words. One AES block gives eight keystream words (word j from
// output bytes 14 - 2j and 15 - 2j) or, in byte mode, four (from bytes 13 - 4j and 15 - 4j);
// a run that starts inside a block uses that block's keystream from the start's index on.
#include "linker/SealedImage.h"

#include "linker/Checksums.h"
#include "linker/DfuFile.h"
#include "linker/ImageWriters.h"
#include "linker/LinkLog.h"
#include "linker/OutputFiles.h"
#include "linker/PatchLists.h"

#include "common/Aes128.h"
#include "common/Key128.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qor::kyvbind {

namespace {

// Makes an enciphered copy of the flat image and writes it out as image files. WriteSealedImage
// drives the work: it patches the flat image, lets SealImage build the copy, then computes a CRC
// and a checksum over the enciphered words. SealImage takes its ranges from the segments and the
// AES blocks, and SealRange hands them to EncryptImageWords with the counter address that belongs
// to them.
constexpr uint32_t WordsPerCounter = 8;

// Copies [address, address + count) of the flat image into the sealed copy again and
// enciphers it there.
void SealRange(const AesKeyOption& aes, const std::vector<uint16_t>& flat, std::vector<uint16_t>& sealed, uint32_t at,
               size_t count, uint32_t counterAddress) {
    // The cipher is an XOR, so a second pass over enciphered words would undo or garble them.
    // Fetching the plain words first lets ranges overlap: the one sealed last wins.
    std::copy_n(flat.begin() + at, count, sealed.begin() + at);
    EncryptImageWords(aes.key, counterAddress, sealed.data() + at, count, aes.baseAddress, aes.windowSize,
                      aes.byteMode);
}

} // namespace

void EncryptImageWords(const uint8_t key[16], uint32_t address, uint16_t* words, size_t count, uint32_t base,
                       uint32_t window, bool byteMode) {
    const AesCipher cipher(key);
    // Rounds down to the block's start, while index keeps the place inside it. In word mode
    // address 0Bh gives u = 8 and index = 3, so the first word uses output bytes 8 and 9.
    uint32_t u = address & ~(WordsPerCounter - 1);
    const uint32_t perBlock = byteMode ? 4 : 8;
    uint32_t index = byteMode ? (address % WordsPerCounter) / 2 : address % WordsPerCounter;
    uint8_t block[AesBlockSize];
    size_t done = 0;
    while (done < count) {
        // The address wraps before the base is added: u = 1208h with window 1000h and base 2000h
        // gives 2208h. Window 0 means no wrapping, but the base still counts.
        const uint32_t counter = (window != 0 ? u % window : u) + base;
        MakeKeyCheckBlock(block, counter & ~(WordsPerCounter - 1));
        cipher.EncryptBlock(block, block);
        for (; index < perBlock && done < count; ++index, ++done) {
            const uint32_t high = byteMode ? 13 - 4 * index : 14 - 2 * index;
            const uint32_t low = byteMode ? 15 - 4 * index : 15 - 2 * index;
            words[done] ^= static_cast<uint16_t>((block[high] << 8) | block[low]);
        }
        u += WordsPerCounter;
        index = 0;
    }
    // Wipes the last keystream block; a plain memset here could be dropped as a dead store.
    explicit_bzero(block, sizeof block);
}

bool CheckSealedKey(LinkContext& ctx) {
    if ((ctx.options.formats & FormatSealed) == 0 || ctx.options.aes.given)
        return true;
    LinkError(ctx, "Error: sealed Format without AES Key (-A): no key given\n");
    return false;
}

std::vector<uint16_t> SealImage(LinkContext& ctx, const std::vector<uint16_t>& flat) {
    const AesKeyOption& aes = ctx.options.aes;
    std::vector<uint16_t> sealed = flat;
    const auto size = static_cast<uint32_t>(flat.size());
    // The key itself is never shown, in either of its forms.
    LinkProgress(ctx, "Generating encrypted Binary using secret AES Key%s\n",
                 aes.byteMode ? " with Byte Encryption" : "");
    if (aes.windowSize != 0)
        LinkProgress(ctx, "Encrypting for Transfer Buffer at %08X (Size 0x%04X)\n", aes.baseAddress, aes.windowSize);
    for (const Segment* s = ctx.segments; s != nullptr; s = s->next) {
        // The base test also keeps size - s->base below from wrapping around.
        if (!s->encrypt || s->initialised == 0 || s->base >= size)
            continue;
        const size_t count = std::min<size_t>(s->initialised, size - s->base);
        LinkProgress(ctx, "Encrypting Segment %s [%u Words at Address %04Xh]...\n", s->name, s->initialised, s->base);
        SealRange(aes, flat, sealed, s->base, count, s->base);
    }
    // Blocks follow the segments, so a block wins where both cover a word. The words lie at the
    // image address, but the counter runs from the virtual address.
    for (const AesBlock& b : ctx.options.aesBlocks) {
        if (b.imageAddress >= size)
            continue;
        const uint32_t count = std::min(b.size, size - b.imageAddress);
        LinkProgress(ctx, "Encrypting Block [%u Words from Image Address %04Xh for Virtual Address %04X]...\n", count,
                     b.imageAddress, b.virtualAddress);
        SealRange(aes, flat, sealed, b.imageAddress, count, b.virtualAddress);
    }
    if (!ctx.options.aesBlocks.empty())
        LinkProgress(ctx, "Note: Sections encrypted only once, even when listed multiple times!\n");
    return sealed;
}

void WriteSealedImage(LinkContext& ctx) {
    FlatImage& image = ctx.image;
    // The last two words are taken by the CRC and the checksum; with a smaller image, size - 2
    // would wrap.
    if ((ctx.options.formats & FormatSealed) == 0 || !image.built || image.overflow || image.size < 2)
        return;
    LinkProgress(ctx, "Creating encrypted Image...\n");
    const uint32_t size = image.size;
    const uint32_t start = image.start;
    if (ctx.options.patchesEncrypted.first != nullptr) {
        LinkProgress(ctx, "Writing Patches...\n");
        // Has to precede SealImage, which copies these words.
        ApplyPatches(ctx, ctx.options.patchesEncrypted, image.words, ctx.codeTop, size - start);
    }
    std::vector<uint16_t> sealed = SealImage(ctx, image.words);

    const uint32_t crcAt = size - 2;
    sealed[crcAt] = Crc16Update(std::span<const uint16_t>(sealed).subspan(start, crcAt > start ? crcAt - start : 0));
    const uint32_t place = size - 1;
    uint32_t sum = 0;
    // The sum includes the CRC word, so that must be stored first. A sum of 12345h gives the last
    // word DCBBh, as 2345h + DCBBh = 10000h.
    for (uint32_t i = start; i < place; ++i)
        sum += sealed[i];
    sealed[place] = static_cast<uint16_t>(0u - sum);
    LinkProgress(ctx, "Updating Image Checksum [%05X..%05X] written to %05X: %05X\n", start, crcAt, place,
                 static_cast<uint32_t>(sealed[place]));

    std::string bytes;
    bytes.reserve(size_t{size - start} * 2);
    for (uint32_t i = start; i < size; ++i) {
        bytes += static_cast<char>(sealed[i] & 0xFFu);
        bytes += static_cast<char>(sealed[i] >> 8);
    }
    AddImageFile(ctx, ImageFileName(ctx, "sealed.bin"), std::move(bytes), "");
    if (ctx.options.dfu.fragmentSize != 0)
        WriteDfuImage(ctx, ImageFileName(ctx, "sealed.dfu"), sealed, start);
}

} // namespace qor::kyvbind

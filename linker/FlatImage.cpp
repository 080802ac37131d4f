// The image steps in their fixed order: size, fill, start offset, -W patches, segments, -w
// patches, CRC and checksums, and the test of the words below the start offset.
#include "linker/FlatImage.h"

#include "linker/Checksums.h"
#include "linker/LinkLog.h"
#include "linker/PatchLists.h"
#include "linker/Segments.h"

#include <algorithm>

namespace qor::kyvbind {

namespace {

// Segments are copied in list order, so where two overlap, the words of the later one stay.
void CopySegments(LinkContext& ctx, FlatImage& image) {
    for (const Segment* s = ctx.segments; s != nullptr; s = s->next) {
        if (s->image == nullptr || s->initialised == 0)
            continue;
        if (s->alignWords > 0)
            LinkProgress(ctx, "Writing Segment %s [%u Words to Address %04Xh, including %u Alignment Words]...\n",
                         s->name, s->initialised, s->base, s->alignWords);
        else
            LinkProgress(ctx, "Writing Segment %s [%u Words to Address %04Xh]...\n", s->name, s->initialised, s->base);
        // Comparing with size - base avoids a wrap that base + initialised could have; the base
        // test must come first, or the subtraction itself would wrap.
        if (s->base >= image.size || s->initialised > image.size - s->base) {
            LinkError(ctx, "Error: Segment %s [%05X..%05X] outside Image (%05X)\n", s->name, s->base,
                      s->base + s->initialised, image.size);
        }
        // After the error the part that fits is still copied, never a word past the image: base
        // 0FF0h with 20h words in an image of 1000h words copies 10h.
        const uint32_t count = s->base < image.size ? std::min(s->initialised, image.size - s->base) : 0;
        for (uint32_t i = 0; i < count; ++i)
            image.words[s->base + i] = SegmentImageWord(s, i);
    }
}

} // namespace

// Two words are added to the code top before rounding up to whole pages: 1000h with pages of 800h
// gives 1002h, then 1800h. The sum is made in 64 bits, so a code top near the 32-bit limit is
// clamped and not wrapped to a small size.
uint32_t ImageSizeFor(uint32_t codeTop, uint32_t pageSize) {
    uint64_t size = uint64_t{codeTop} + 2;
    if (pageSize > 0)
        size = (size + pageSize - 1) / pageSize * pageSize;
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

void BuildFlatImage(LinkContext& ctx) {
    FlatImage& image = ctx.image;
    LinkOptions& options = ctx.options;
    uint32_t size = ImageSizeFor(ctx.codeTop, options.pageSize);
    // An end above the computed size enlarges the image with fill words; one below it keeps the
    // computed size.
    if (options.imageEnd != 0) {
        if (options.imageEnd < size) {
            LinkError(ctx, "Error: Image Size Overflow (%04X/%04X)\n", size, options.imageEnd);
            options.formats = 0;
            image.overflow = true;
        } else {
            size = options.imageEnd;
        }
    }
    // Returns before built is set, so WriteImageFiles writes nothing.
    if (size > MaxImageWords) {
        LinkError(ctx, "Error: Image too large (%X Words)\n", size);
        options.formats = 0;
        return;
    }
    image.size = size;
    image.words.assign(size, options.fillWord);
    image.start = options.imageStart;
    if (image.start != 0 && options.splitAddress != 0) {
        LinkError(ctx, "ERROR: Image Start not supported for Split Binary\n");
        image.start = 0;
    }
    // From here on the start is 0 or below the size, which the subtraction for listSize and the
    // subspan in WriteImageFiles rely on.
    if (image.start >= size && image.start != 0) {
        LinkError(ctx, "ERROR: Image Start (%05X) after Image Size (%05X)\n", image.start, size);
        image.start = 0;
    }
    LinkProgress(ctx, "Creating Flat Image (%u Bytes)...\n", size * 2u);
    const uint32_t listSize = size - image.start;
    // Segment words copied afterwards replace these patches, while patchesAfter replaces segment
    // words.
    if (options.patchesBefore.first != nullptr) {
        LinkProgress(ctx, "Initializing Image with Patches...\n");
        ApplyPatches(ctx, options.patchesBefore, image.words, ctx.codeTop, listSize);
    }
    CopySegments(ctx, image);
    if (options.patchesAfter.first != nullptr) {
        LinkProgress(ctx, "Writing absolute Patches to Image...\n");
        ApplyPatches(ctx, options.patchesAfter, image.words, ctx.codeTop, listSize);
    }
    WriteChecksums(ctx, image);
    // Files written from the start offset would silently lose words below it, so the first one
    // that differs from the fill word is reported.
    for (uint32_t i = 0; i < image.start; ++i) {
        if (image.words[i] != options.fillWord) {
            LinkError(ctx, "ERROR: Content before Image Start at %05X: %04X\n", i, image.words[i]);
            break;
        }
    }
    image.built = true;
}

} // namespace qor::kyvbind

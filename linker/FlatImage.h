// The flat image: one array of words from address 0 to the image size, built from the segment
// images, the patch lists and the checksum areas. It is what every image file of the link is
// written from (HEX, binary, compressed, sealed, DFU); ctx.image holds it after BuildFlatImage.
#pragma once
#include "linker/LinkContext.h"

namespace qor::kyvbind {

// The largest image the linker builds, in words (far beyond the chips' 19-bit address space).
inline constexpr uint32_t MaxImageWords = 0x01000000;

// The image size for the code top and the -P and -E options, before the -E test.
uint32_t ImageSizeFor(uint32_t codeTop, uint32_t pageSize);

// Builds ctx.image (format sets other than qorhex alone). With -E below the size the image is
// still built, ctx.image.overflow is set and the -f formats are cleared.
void BuildFlatImage(LinkContext& ctx);

} // namespace qor::kyvbind

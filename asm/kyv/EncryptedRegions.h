// The encryption of an absolute program's image over the regions $AESREGION declared: each
// region's words are combined by exclusive or with a key stream of encrypted key-check blocks,
// one block per 4 words in byte mode (only the low byte of each key word is used) or per 8
// words in word mode.
#pragma once
#include "asm/base/AesRegionList.h"
#include "common/Key128.h"

#include <cstdint>
#include <span>

namespace qor {

// Word indexes count from word 0 of the image; a region's end is exclusive and is clipped to
// the image. A region that does not start on a key-block boundary makes its first block at its
// first word.
void EncryptRegions(std::span<uint16_t> image, const AesRegionList& regions, const Key128& key);

} // namespace qor

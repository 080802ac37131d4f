#include "platform/BatchHeap.h"

#include <malloc.h>

namespace qor {

void KeepLargeBlocksForReuse() {
#if defined(__GLIBC__)
    // Blocks below the threshold come from the heap, not from a mapping of their own that a free
    // unmaps. 32 MiB is the largest threshold the C library accepts; a refusal changes nothing
    // but speed, so its result is not needed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace qor

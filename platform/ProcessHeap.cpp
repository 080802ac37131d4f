#include "platform/ProcessHeap.h"

#include <malloc.h>

namespace qor {

void KeepFreedMemoryForReuse() {
    // Setting either fixes both thresholds: glibc no longer raises them as mappings are freed.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace qor

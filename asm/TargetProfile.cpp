// The generic chip-class row.
#include "asm/TargetProfile.h"

namespace qor {

const CpuClass& CpuClass::Generic()
{
    static const CpuClass generic{"QOR_GENERIC", 0, 0, 0x1000, 0x100, 0x10000, 0, 0};
    return generic;
}

} // namespace qor

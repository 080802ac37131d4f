// Chip family names.
#include "build/BuildTargetInfo.h"

namespace qor {

// Codes are compared whole: 0xB600 and 0xB630 are separate families, and a code not listed gives
// "invalid", never a null pointer.
const char* ChipFamilyName(int32_t familyCode) {
    switch (familyCode) {
    case 0xA42F:
        return "A42x";
    case 0xA43F:
        return "A43x";
    case 0xB600:
        return "B6xx";
    case 0xB630:
        return "B630";
    case 0xB7F0:
        return "B7x0";
    case FamilyCodeCxxx:
        return "Cxxx";
    default:
        return "invalid";
    }
}

} // namespace qor

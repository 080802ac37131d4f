// The Wyx assembler's value: an AsmValue (integer or fraction) and a relocation class. A class
// of 0 or more marks an absolute value (number literals give 1, Wyx labels 0); a negative class
// is the flag word of a symbol in a relocatable area of the including Kyv program, which may
// only be added to or subtracted from.
#pragma once
#include "asm/base/AsmValue.h"

#include <cstdint>

namespace qor {

struct WyxValue {
    AsmValue value;
    int32_t relocationClass = 1;

    static WyxValue FromInt(int32_t n) { return WyxValue{AsmValue::FromInt(n), 1}; }
    bool IsRelocatable() const { return relocationClass < 0; }
};

} // namespace qor

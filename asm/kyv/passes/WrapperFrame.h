// A frame of the call-wrapper builder: a name with the texts and numbers it collected.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/base/IntArray.h"

#include <string>

namespace qor {

struct WrapperFrame {
    std::string name;
    CStrArray texts;
    IntArray numbers{1024};
};

} // namespace qor

// Where a Wyx program's image goes in the including Kyv code and in which form; the including
// assembly sets it before it runs the program.
#pragma once
#include <cstdint>

namespace qor {

struct WyxImagePlacement {
    // The image as one compressed zFED block rather than word by word.
    bool deflate = false;
    // The Kyv area index and the word address of the image in it.
    int32_t area = 0;
    int32_t start = 0;
    // The object records in the T/U form (the including assembly's record format 1).
    bool recordFormat1 = false;
};

} // namespace qor

// A location whose jump pass 2 found out of range: the file and its zero-based line. The next
// run of the assembly writes the jump there in its long form.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

struct JumpFixLocation {
    std::string fileName;
    int32_t line = 0;
    bool operator==(const JumpFixLocation&) const = default;
};

} // namespace qor

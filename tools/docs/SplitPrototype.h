// A C prototype as written in a "Function" line, an alias or a compiler's comment, taken apart
// into the three texts that the index and the pages show.
#pragma once
#include <string>
#include <string_view>

namespace qor {

struct PrototypeParts {
    std::string name;
    std::string returnType;
    std::string arguments;
};

// The name is the word before the first "(" (blanks between them dropped), starting after the
// last blank or "*" in front of it; the return type is what precedes it, the arguments run to the
// first ")" (or to the end). False without a "(", or when the name or the return type is empty.
bool SplitPrototype(std::string_view text, PrototypeParts& parts);

} // namespace qor

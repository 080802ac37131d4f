// Names of parameterised test cases: GoogleTest takes only letters, digits and '_' in a name.
#pragma once
#include <cctype>
#include <string>

namespace qor::test {

// The case's description with every other character made '_'.
inline std::string CaseName(std::string description) {
    for (char& ch : description)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return description;
}

} // namespace qor::test

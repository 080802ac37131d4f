// Names of the predefined build symbols made from file and library names.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// "_" followed by the text in upper case with every byte other than 0-9 and A-Z turned into
// '_': "my-lib.c" gives "_MY_LIB_C".
std::string MakeMacroIdentifier(std::string_view text);

} // namespace qor

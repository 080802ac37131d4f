// How the settings dialog shows the AES key the user typed: canonical hex for a key typed in hex,
// "Secret AES Key" for the protected form (never its bytes), and the key check's verdict.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// Empty for an empty text; "Invalid AES Key!!!" for one that does not parse.
std::string AesKeyDisplayText(std::string_view keyText);

} // namespace qor

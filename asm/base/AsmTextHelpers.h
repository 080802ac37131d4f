// Small text helpers of the assemblers.
#pragma once
#include "common/OperatorBytes.h"
#include "common/RegisterNames.h"
#include <string>
#include <string_view>

namespace qor {

// An operator code of internal text as the char that the line's text holds.
constexpr char OperatorChar(unsigned char code) {
    return static_cast<char>(code);
}

// The bytes that bracket a call's arguments and separate them, as found in a line's text.
inline constexpr char CallOpen = OperatorChar(OpCallOpen);
inline constexpr char CallClose = OperatorChar(OpCallClose);
inline constexpr char CallComma = OperatorChar(OpCallComma);

// The text with every blank taken out.
std::string WithoutBlanks(std::string_view text);

// The largest position at which any character of set occurs in text, or -1.
int FindLastOfAnyChar(std::string_view text, std::string_view set);

} // namespace qor

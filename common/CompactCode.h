// The compact letter code for integers: the link step writes the line tables of debug files
// with it and the debugger reads them back. Digits are the Base64 alphabet with their Base64
// values; a digit below 32 carries the last four bits of a magnitude and ends the number, a
// digit of 32 or more carries five bits and continues it; a '-' in front makes it negative.
// Pairs of small line and address steps (1 to 4 each) fit in one digit of 16 to 31.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Appends the code of the value.
void EncodeCompactInt(std::string& out, int32_t value);
// Reads one coded value from the front of the text and removes it from the text. A character
// outside the alphabet gives 0 and stays in the text.
int32_t DecodeCompactInt(std::string_view& text);
// Appends the pair: one digit when both values lie from 1 to 4, else the two values coded.
void EncodeDeltaPair(std::string& out, int32_t a, int32_t b);
// Reads one pair from the front of the text; false at its end, and false without reading when
// the text does not start with a code.
bool DecodeDeltaPair(std::string_view& text, int32_t& a, int32_t& b);

} // namespace qor

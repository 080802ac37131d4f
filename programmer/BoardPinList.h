// The chip-select pin lists of a board definition ("DfEnable=P2.15:1, DFCS"): the text form a
// user writes and the pin codes the serial flash driver decodes (SerialPinCodes.h). A code
// holds the pin in its low byte and the selecting level in bit 8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr size_t MaxBoardPins = 15;

// Reads "Pn", "Pd.n", "DFCS", "SPICSn", "SELn", "ROWn", "MKn", "BRn", each optionally followed
// by ":0"/"=0" or ":1"/"=1", separated by blanks, tabs or commas, letters in any case. Codes
// beyond the 15th are dropped. False at the first text that is no pin; the codes read before it
// stay in `pins`.
bool ParsePinList(std::vector<uint16_t>& pins, std::string_view text);
// The codes joined by ", ", each with its level: "P2.15=1, DFCS=0".
std::string FormatPinList(const std::vector<uint16_t>& pins);

} // namespace qor

// What the block driver needs to program parallel flash itself: the words of its parameter block
// (by index in the 48-word block at internal RAM 64) and how the program command table is
// encoded there. The simulated target reads the same constants, so each side follows the layout
// on its own.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qor::targetdriver::parallel {

// Parameter block words (block index; internal RAM 64 + index).
inline constexpr size_t StatusTypeWord = 8; // 0 data polling, 1 status register
inline constexpr size_t ErrorMaskWord = 9;  // status bits that mean failure
inline constexpr size_t MaskLowWord = 10;   // command address mask, low half
inline constexpr size_t MaskHighWord = 11;  // and high half
inline constexpr size_t TimeoutWord = 12;   // milliseconds one program may take
inline constexpr size_t PairCountWord = 15; // number of command pairs
inline constexpr size_t FirstPairWord = 16; // address code, data code, address code, ...
inline constexpr size_t MaxPairs = 16;      // up to the end of the 48-word block

// Codes inside the command pairs: an address code is an offset from the command base unless it
// names the target address; a data code is the value itself unless it names the data word, the
// data block (which then carries the number of words per program) or the word count. The counts
// stay codes so that the driver gives a short last program its own count.
inline constexpr uint16_t UserCode = 0x8001;
inline constexpr uint16_t BlockCode = 0x8002;
inline constexpr uint16_t CountCode = 0x8003;
inline constexpr uint16_t CountBut1Code = 0x8004;
inline constexpr uint16_t BlockCountBase = 0x8000;

} // namespace qor::targetdriver::parallel

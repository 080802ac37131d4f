// The ten programming targets: which memories an operation writes, erases and checks. The
// numbers are those the programmer dialog stores and the project keeps.
#pragma once
#include <cstdint>
#include <string_view>

namespace qor {

namespace ProgrammingTarget {
inline constexpr int None = 0;
inline constexpr int EmbeddedOnly = 1;
inline constexpr int EmbeddedParallel = 2;
inline constexpr int EmbeddedSerial = 3;
inline constexpr int EmbeddedRam = 4;
inline constexpr int Parallel = 5;
inline constexpr int Serial = 6;
inline constexpr int ExternalRam = 7;
inline constexpr int Qspi = 8;
inline constexpr int MpQspi = 9;
inline constexpr int Nand = 10;
inline constexpr int Last = Nand;
} // namespace ProgrammingTarget

// A QSPI target's start address keeps the port in its top four bits (0xC for the multi-purpose
// port) and the address in the device below them.
inline constexpr uint32_t QspiDeviceAddressMask = 0x0FFFFFFF;
inline constexpr uint32_t MpQspiPortBits = 0xC0000000;

// The result lines of targets that have no blank check or no erase of their own.
inline constexpr std::string_view BlankCheckUnavailableText = "Blank check not available for this target";
inline constexpr std::string_view EraseUnavailableText = "Erase not available for this target";

// The entry of the dialog's "Programming destination" list; empty outside 1-10.
std::string_view ProgrammingTargetText(int target);

// The target of a short name ("embedded", "parallel", "qspi", ...) or of its number; 0 when
// the text names none.
int ParseProgrammingTarget(std::string_view text);

} // namespace qor

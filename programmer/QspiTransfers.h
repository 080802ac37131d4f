// The values of the QSPI controller's registers that the driver's transfers share: its busy and
// open bits, the fixed R3 of a transfer, the commands every serial NOR flash knows and the status
// register transfer with its write-in-progress bit.
#pragma once
#include <cstdint>

namespace qor::qspi {

inline constexpr uint16_t BusyBit = 0x8000; // R2: a transfer is running; R3: a data phase is running
inline constexpr uint16_t OpenBit = 0x0400; // R2: cleared to close a transfer
inline constexpr uint16_t TransferR3 = 6;
inline constexpr uint8_t WriteEnable = 0x06;
inline constexpr uint8_t ChipErase = 0xC7;
inline constexpr uint16_t StatusR0 = 0x0205;
inline constexpr uint16_t StatusR2 = 0x0890;
inline constexpr uint16_t StatusBusy = 0x01;

} // namespace qor::qspi

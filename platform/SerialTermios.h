// The termios form of the link's line settings: raw, every byte value passed unchanged, no
// XON/XOFF and no hardware flow control, with the baud rate, data bits, parity and stop bits
// asked for.
#pragma once
#include "platform/SerialSettings.h"

#include <string>
#include <termios.h>

namespace qor {

// Rewrites `state` (as read from the device); false with the reason when the device cannot take
// the settings (a baud rate without a termios speed, data bits outside 5 to 8).
bool SettingsToTermios(const SerialSettings& settings, termios& state, std::string& error);

} // namespace qor

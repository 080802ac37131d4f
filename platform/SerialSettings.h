// The line settings of a serial port as the link writes them, "baud,parity,data bits,stop bits"
// (e.g. "115200,N,8,1"), and their reading into numbers.
#pragma once
#include <string_view>

namespace qor {

struct SerialSettings {
    unsigned baud = 19200;
    char parity = 'N'; // 'E'/'e' even, 'O'/'o' odd, anything else none
    unsigned dataBits = 8;
    unsigned stopBits = 2; // 2 gives two stop bits, any other value one
};

// Reads the fields in order into `settings` as far as they can be read, leaving the rest as they
// were, and answers how many were read (0 to 4). Blanks may stand before the numbers.
int ParseSerialSettings(std::string_view text, SerialSettings& settings);

} // namespace qor

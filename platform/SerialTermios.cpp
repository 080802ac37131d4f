/*
 * Turns line settings into termios flags on top of the state read from the device. Baud rate and
 * data bits are looked up first, so an unsupported value is refused before the state is touched.
 * Then cfmakeraw gives a raw base, on which the chosen fields are set: 9600,E,7,1 ends as B9600,
 * CS7 and PARENB without CSTOPB.
 */
#include "platform/SerialTermios.h"

namespace qor {
namespace {

// The B constants need not equal the rates they name, hence the table; only an exact match counts.
bool SpeedOf(unsigned baud, speed_t& speed) {
    static const struct {
        unsigned baud;
        speed_t speed;
    } table[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& entry : table) {
        if (entry.baud == baud) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

} // namespace

bool SettingsToTermios(const SerialSettings& settings, termios& state, std::string& error) {
    speed_t speed = 0;
    if (!SpeedOf(settings.baud, speed)) {
        error = "unsupported baud rate " + std::to_string(settings.baud);
        return false;
    }
    tcflag_t size = 0;
    switch (settings.dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        error = "unsupported number of data bits " + std::to_string(settings.dataBits);
        return false;
    }
    cfmakeraw(&state);
    state.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // CS5 to CS8 share the CSIZE field, so it is cleared first: or-ing CS7 onto the CS8 left by
    // cfmakeraw would keep eight bits.
    state.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    state.c_cflag |= size | CLOCAL | CREAD;
    switch (settings.parity) {
    case 'E':
    case 'e':
        state.c_cflag |= PARENB;
        break;
    case 'O':
    case 'o':
        state.c_cflag |= PARENB | PARODD;
        break;
    default:
        break;
    }
    if (settings.stopBits == 2)
        state.c_cflag |= CSTOPB;
    // Set after cfmakeraw, which may write these too. With both zero a read returns at once with
    // whatever is there, so the reader has to wait by other means.
    state.c_cc[VMIN] = 0;
    state.c_cc[VTIME] = 0;
    if (cfsetspeed(&state, speed) != 0) {
        error = "unsupported baud rate " + std::to_string(settings.baud);
        return false;
    }
    return true;
}

} // namespace qor

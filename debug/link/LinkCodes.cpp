/*
 * Maps the link's numeric codes to fixed texts. Both functions return string literals, so callers
 * never free them and never get null.
 */
#include "debug/link/LinkCodes.h"

namespace qor {

const char* LinkCodes::ErrorText(int code) {
    switch (code) {
    case LinkOk:
        return "";
    case ErrorOpenPort:
        return "Can't open Port!";
    case ErrorNoTarget:
        return "Target-Board not connected or not powered!";
    case ErrorNoAck:
        return "Can't link with target, no ACK received";
    case ErrorHighBaud:
        return "Can't switch to high Baudrate!";
    case ErrorNoLink:
        return "Can't link with target!";
    case ErrorInvalidResponse:
        return "Can't link with target, invalid response!";
    case ErrorSecured:
        return "Chip secured, Programming/Debugging not available!";
    case ErrorNoSessions:
        return "No more debug sessions available on this chip!";
    default:
        return "Unknown Error!";
    }
}

const char* LinkCodes::InterfaceName(int kind) {
    // Indexed by interface kind, so the order must follow the constants and the table needs
    // LastInterfaceKind + 1 entries: 7 for kinds 0 to 6. A kind outside that range reads as an
    // empty name, like a closed port.
    static const char* const names[] = {"",           "LNK-BX3",   "LNK-BX2", "USB-LNK-BX.2", "USB-LNK-BX.3",
                                        "BX3-to-BX2", "C000LNK-BX"};
    return kind >= 0 && kind <= LastInterfaceKind ? names[kind] : "";
}

} // namespace qor

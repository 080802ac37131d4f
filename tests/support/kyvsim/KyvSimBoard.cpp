/*
 * Decides from the configured board kind whether a byte belongs to the board and what follows from
 * it. Take fills in an Answer with reply bytes and a possible target reset, and leaves carrying
 * them out to the caller. Status supplies the bits for the identification answer and also settles
 * whether an acknowledge resets the target. The one state that changes is the adapter's baud rate.
 */
#include "tests/support/kyvsim/KyvSimBoard.h"

#include "common/TextHelpers.h"
#include "debug/link/MonitorProtocol.h"

namespace qor::kyvsim {
namespace {

using namespace qor::monitor;

constexpr uint8_t ProtocolVersion = 6;

} // namespace

bool ParseBoardKind(std::string_view name, BoardKind& kind) {
    static const struct {
        const char* name;
        BoardKind kind;
    } names[] = {{"legacy", BoardKind::Legacy},
                 {"usb2", BoardKind::Usb2},
                 {"adapter", BoardKind::Adapter},
                 {"usb3", BoardKind::Usb3},
                 {"cboard", BoardKind::QorcBoard}};
    for (const auto& entry : names) {
        if (StrEqualNoCase(entry.name, name)) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

// Each board's own status bits: it can reset the target (bit 0) and sees it powered (bit 2 on
// the generation-2 protocol, bit 3 on generation 3, bit 0 on the QORCxxx board).
uint8_t KyvSimBoard::Status() const {
    // A configured status wins over the board's own bits, so a test can also take away bit 0 and
    // with it the reset on acknowledge.
    if (options_.status >= 0)
        return static_cast<uint8_t>(options_.status);
    switch (options_.kind) {
    case BoardKind::Usb2:
    case BoardKind::Adapter:
        return 0x05;
    case BoardKind::Usb3:
        return 0x09;
    case BoardKind::QorcBoard:
        return 0x01;
    default:
        return 0;
    }
}

// Fields of the answer are set but not cleared here, so the caller passes a fresh one. On false
// the byte is not the board's and is left to the caller.
bool KyvSimBoard::Take(uint8_t byte, Answer& answer) {
    const BoardKind kind = options_.kind;
    if (kind == BoardKind::None)
        return false;
    switch (byte) {
    case BoardIdentify:
        if (kind == BoardKind::Legacy) {
            // No reply is given, only the delayed reset.
            answer.resetTarget = true;
            answer.resetDelayMs = LegacyResetDelayMs;
            return true;
        }
        {
            const uint8_t type = kind == BoardKind::Adapter || kind == BoardKind::QorcBoard ? 2 : 1;
            answer.reply = {BoardIdentifyStart, type, ProtocolVersion, Status(), BoardEnd};
        }
        return true;
    case BoardAcknowledgeSerial:
    case BoardAcknowledgeUsb:
        if (kind == BoardKind::Legacy)
            return false;
        answer.reply = {BoardEnd};
        // The reset follows the same status bits the host was told: a status of 4 is acknowledged
        // without a reset.
        answer.resetTarget = (Status() & 1) != 0;
        return true;
    case BoardClose:
    case BoardCloseExtended:
        if (kind == BoardKind::Legacy)
            return false;
        answer.reply = {BoardEnd};
        return true;
    case BoardHighBaud:
        if (kind != BoardKind::Adapter)
            return false;
        // A refused switch still consumes the byte, with no reply, and the rate stays at SlowBaud.
        if (!options_.refuseBaud)
            adapterBaud_ = FastBaud;
        return true;
    default:
        return false;
    }
}

} // namespace qor::kyvsim

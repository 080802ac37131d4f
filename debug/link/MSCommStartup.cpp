// Opening the link: the port, the debug-interface board (which tells its kind, protocol version
// and whether it can reset the target), the monitor's start-up acknowledge (with the unlock
// dialogue of a read-protected QORCxxx), the fast baud rate, and the end of a session.
//
// Bytes addressed to the board go out with the interface select on and are answered by the board,
// not the monitor; none of them is an opcode, so a monitor that sees them skips them.
#include "debug/link/LinkDeadline.h"
#include "debug/link/MSComm.h"
#include "platform/Prompt.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace qor {
namespace {

using namespace std::chrono_literals;

constexpr const char* SlowSettings = "57600,N,8,1";
constexpr const char* FastSettings = "115200,N,8,1";
constexpr uint64_t IdentifyReplyMs = 150;
constexpr uint64_t BoardEndWaitMs = 100;
// The I/O registers that set the monitor's own baud rate (the legacy board passes the line
// through) and that the adapter board's switch must leave alone.
constexpr uint8_t MonitorBaudIo = 254;
constexpr uint8_t AdapterCheckIo = 15;

void Sleep(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

} // namespace

const char* MSComm::ErrorText(int code) {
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

const char* MSComm::InterfaceName(int kind) {
    static const char* const names[] = {"",           "LNK-BX3",   "LNK-BX2", "USB-LNK-BX.2", "USB-LNK-BX.3",
                                        "BX3-to-BX2", "C000LNK-BX"};
    return kind >= 0 && kind <= LastInterfaceKind ? names[kind] : "";
}

bool MSComm::SendBoardByte(uint8_t byte) {
    return transport_.SendByte(byte) && transport_.FlushOutput();
}

// One byte from the line within `timeoutMs`, whether or not the link counts as linked.
bool MSComm::WaitLineByte(uint8_t& byte, uint64_t timeoutMs) {
    if (!transport_.FlushOutput())
        return false;
    LinkDeadline deadline(clock_, timeoutMs);
    double stamp = 0;
    for (;;) {
        if (transport_.TakeReceivedByte(byte, stamp))
            return true;
        if (deadline.Passed() || transport_.LineLost())
            return false;
        transport_.WaitForBytes(1, 1ms);
    }
}

bool MSComm::WaitForBoardEnd(uint64_t timeoutMs) {
    LinkDeadline deadline(clock_, timeoutMs);
    uint8_t byte = 0;
    while (!deadline.Passed()) {
        if (!WaitLineByte(byte, 1))
            continue;
        if (byte == monitor::BoardEnd)
            return true;
    }
    return false;
}

bool MSComm::OpenLink(unsigned port) {
    if (interfaceKind_ != InterfaceClosed)
        return true;
    transport_.SetPortNumber(port);
    transport_.ApplySettings(SlowSettings);
    if (!transport_.OpenPort(true, false))
        return false;
    interfaceKind_ =
        profileKnown_ && profile_.Cpu().familyCode == FamilyCodeA42x ? InterfaceModemLines : InterfaceLegacySerial;
    return true;
}

int MSComm::Attach(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions) {
    SetComIf(comIf);
    highBaud_ = highBaud;
    linkOptions_ = linkOptions;
    retriesLeft_ = 0;
    recordLength_ = 0;
    recordOverflow_ = false;
    EndReplay();
    if (!OpenLink(port))
        return ErrorOpenPort;
    IdentifyInterface();
    return LinkOk;
}

void MSComm::IdentifyInterface() {
    transport_.DiscardReceived();
    if (highBaud_ && interfaceKind_ == InterfaceLegacySerial) {
        // A session before may have left the port at the fast rate.
        transport_.ApplySettings(SlowSettings);
        Sleep(150ms);
    }
    transport_.SetInterfaceSelect(true);
    Sleep(50ms);
    SendBoardByte(monitor::BoardIdentify);

    // Bytes before the start of the reply are the monitor's, not the board's.
    std::string reply;
    bool started = false, ended = false;
    LinkDeadline deadline(clock_, IdentifyReplyMs);
    uint8_t byte = 0;
    while (!ended && !deadline.Passed()) {
        if (!WaitLineByte(byte, 1))
            continue;
        if (!started) {
            started = byte == monitor::BoardIdentifyStart;
            continue;
        }
        if (byte == monitor::BoardEnd)
            ended = true;
        else
            reply.push_back(static_cast<char>(byte));
    }
    auto replyByte = [&](size_t n) { return n <= reply.size() ? static_cast<uint8_t>(reply[n - 1]) : uint8_t{0}; };

    targetPresent_ = true;
    boardCanReset_ = profileKnown_ && profile_.Cpu().familyCode != FamilyCodeA42x;
    extendedClose_ = false;
    interfaceVersion_ = 0;
    if (started) {
        const uint8_t type = replyByte(1), version = replyByte(2), status = replyByte(3);
        interfaceVersion_ = version;
        if (interfaceKind_ == InterfaceModemLines || interfaceKind_ == InterfaceUsb2 ||
            interfaceKind_ == InterfaceAdapter) {
            SendBoardByte(monitor::BoardAcknowledgeSerial);
            interfaceKind_ = type == 2 ? InterfaceAdapter : InterfaceUsb2;
            if (version >= 3) {
                boardCanReset_ = (status & 0x01) != 0;
                targetPresent_ = (status & 0x04) != 0;
            }
        } else {
            SendBoardByte(monitor::BoardAcknowledgeUsb);
            interfaceKind_ = InterfaceUsb3;
            if (version >= 3) {
                boardCanReset_ = (status & 0x01) != 0;
                targetPresent_ = (status & 0x08) != 0;
                if (type >= 2) {
                    interfaceKind_ = InterfaceQorcBoard;
                    // The board for the QORCxxx chips reports its target in bit 0, as the
                    // documentation of the board states; unchecked on hardware.
                    targetPresent_ = (status & 0x01) != 0;
                }
            }
        }
        extendedClose_ = version >= 6;
        WaitForBoardEnd(BoardEndWaitMs);
    }
    if (interfaceKind_ == InterfaceModemLines)
        transport_.ResetModemLines();
    else
        transport_.SetInterfaceSelect(false);
    Sleep(50ms);
}

// Waits for the monitor's acknowledge. A read-protected QORCxxx answers with how many debug
// sessions it has used instead; the user may spend the next one to unlock it.
MSComm::Announcement MSComm::AwaitAnnouncement(bool& unlockedOnce, int& error) {
    std::optional<LinkDeadline> deadline;
    deadline.emplace(clock_, StartupAckWaitMs);
    const bool qorc = profile_.IsCxxx();
    uint8_t byte = 0;
    while (!deadline->Passed()) {
        if (!WaitLineByte(byte, 1))
            continue;
        if (byte == monitor::Acknowledge)
            return Announcement::Heard;
        if (!qorc || byte < monitor::SecuredFirst || byte > monitor::SecuredUsedUp)
            continue;
        if (byte == monitor::SecuredUsedUp) {
            error = ErrorNoSessions;
            return Announcement::Error;
        }
        const std::string question = "This Chip is secured!\n\rUnlock Device for programming/debugging\r\n"
                                     "using Debug Session " +
                                     std::to_string(byte - monitor::SecuredSessionOffset) + " of " +
                                     std::to_string(monitor::SecuredSessions) + "?";
        if (prompt_.MessageBox(question, "Device Secured!", PromptButtons::YesNo, PromptIcon::Question) != PromptYes) {
            error = ErrorSecured;
            return Announcement::Error;
        }
        transport_.DiscardReceived();
        SendBoardByte(monitor::UnlockRequest);
        uint8_t reply = 0;
        if (!WaitLineByte(reply, UnlockReplyWaitMs)) {
            // A chip that does not answer the unlock request is as good as one that never spoke.
            linked_ = false;
            error = ErrorNoAck;
            return Announcement::Error;
        }
        if (reply != monitor::Acknowledge) {
            prompt_.MessageBox("Protocol Error!!!", "Alert", PromptButtons::Ok, PromptIcon::Warning);
            continue;
        }
        Sleep(200ms);
        SendBoardByte(monitor::UnlockConfirm);
        deadline.emplace(clock_, StartupAckWaitMs);
        if (!unlockedOnce) {
            // The unlocked chip starts again; once it has announced itself the whole link is
            // set up afresh.
            unlockedOnce = true;
            uint8_t again = 0;
            while (!deadline->Passed()) {
                if (WaitLineByte(again, 1) && again == monitor::Acknowledge)
                    return Announcement::Restart;
            }
            return Announcement::Silent;
        }
    }
    return Announcement::Silent;
}

int MSComm::LinkTarget(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions, bool noResetPrompt) {
    bool unlockedOnce = false;
    // Each round either ends or spends one of the chip's debug sessions; a chip that keeps
    // restarting cannot hold the start-up for ever.
    for (int round = 0; round <= monitor::SecuredSessions; ++round) {
        if (int error = Attach(comIf, port, highBaud, linkOptions); error != LinkOk)
            return error;
        if (!targetPresent_)
            return ErrorNoTarget;
        if (!boardCanReset_ && !linked_ && !noResetPrompt)
            prompt_.MessageBox("Please reset target now", "Alert", PromptButtons::Ok, PromptIcon::Warning);
        if (interfaceKind_ == InterfaceModemLines)
            transport_.SetStreamingReceive(false);
        linked_ = true;
        if (interfaceKind_ != InterfaceModemLines) {
            int error = LinkOk;
            Announcement heard = AwaitAnnouncement(unlockedOnce, error);
            if (heard == Announcement::Restart)
                continue;
            if (heard == Announcement::Error) {
                linked_ = false;
                return error;
            }
            const bool hasWyx = (profile_.Cpu().flags & CpuFlag::WyxCoreMask) != 0;
            if (heard == Announcement::Silent &&
                (hasWyx || interfaceKind_ == InterfaceUsb2 || interfaceKind_ == InterfaceAdapter)) {
                linked_ = false;
                return ErrorNoAck;
            }
        }
        return highBaud_ ? SwitchToHighBaud() : LinkOk;
    }
    linked_ = false;
    return ErrorNoAck;
}

int MSComm::SwitchToHighBaud() {
    if (interfaceKind_ == InterfaceLegacySerial) {
        // The monitor's divisor is halved: 256 - c counts its clock steps per bit.
        const uint32_t before = ReadIo(MonitorBaudIo);
        if (before > 0xFFFF)
            return ErrorHighBaud;
        const unsigned steps = (256 - (before & 0xFF)) / 2;
        BeginCommand(1);
        const bool sent = SendCommand(monitor::WrIo) && SendCommand(MonitorBaudIo) &&
                          SendWord(static_cast<uint16_t>(256 - steps)) && FlushCommand();
        // The monitor acknowledges at its new rate, so the byte arrives mangled or not at all; but
        // once something has come back the command has been taken at the old rate, which a host
        // switching on a timer alone cannot know of a slow or busy line.
        uint8_t acknowledge = 0;
        if (sent)
            WaitLineByte(acknowledge, IdentifyReplyMs);
        Sleep(20ms);
        if (!sent || !transport_.ApplySettings(FastSettings))
            return ErrorHighBaud;
        Sleep(20ms);
        transport_.DiscardReceived();
        Sleep(100ms);
        const uint32_t after = ReadIo(MonitorBaudIo);
        if (after > 0xFFFF || 256 - (after & 0xFF) != steps || (after & 0xFF00) != 0)
            return ErrorHighBaud;
        return LinkOk;
    }
    if (fastBaud_ != 0 &&
        (interfaceKind_ == InterfaceUsb2 || interfaceKind_ == InterfaceUsb3 || interfaceKind_ == InterfaceQorcBoard)) {
        // Nothing on the target's side changes: the board takes the host's rate as it comes.
        if (!transport_.ApplySettings(std::to_string(fastBaud_) + ",N,8,1"))
            return ErrorHighBaud;
        transport_.DiscardReceived();
        return LinkOk;
    }
    if (interfaceKind_ == InterfaceAdapter) {
        const uint32_t before = ReadIo(AdapterCheckIo);
        transport_.SetInterfaceSelect(true);
        SendBoardByte(monitor::BoardHighBaud);
        Sleep(20ms);
        const bool applied = transport_.ApplySettings(FastSettings);
        Sleep(20ms);
        transport_.SetInterfaceSelect(false);
        if (!applied || before > 0xFFFF || ReadIo(AdapterCheckIo) != before)
            return ErrorHighBaud;
    }
    return LinkOk;
}

void MSComm::Close(bool alternate) {
    linked_ = false;
    deviceText_.clear();
    if (interfaceKind_ == InterfaceUsb2 || interfaceKind_ == InterfaceUsb3 || interfaceKind_ == InterfaceQorcBoard) {
        transport_.SetInterfaceSelect(true);
        Sleep(10ms);
        transport_.DiscardReceived();
        SendBoardByte(alternate && extendedClose_ ? monitor::BoardCloseExtended : monitor::BoardClose);
        WaitForBoardEnd(BoardEndWaitMs);
    }
    if (interfaceKind_ >= 1 && interfaceKind_ <= LastInterfaceKind)
        transport_.OpenPort(false, true);
    interfaceKind_ = InterfaceClosed;
}

void MSComm::EndSession(bool alternate) {
    Close(alternate);
    linked_ = false;
    SetComIf(nullptr);
}

bool MSComm::EraseSecuredChip() {
    transport_.DiscardReceived();
    bool sent = true;
    for (uint8_t byte : monitor::EraseRequest)
        sent = sent && transport_.SendByte(byte);
    uint8_t reply = 0;
    const bool answered = sent && WaitLineByte(reply, EraseReplyWaitMs);
    linked_ = false;
    return answered && reply == monitor::EraseDone;
}

} // namespace qor

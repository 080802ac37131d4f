// Opening the link: the port, the debug-interface board (which tells its kind, protocol version
// and whether it can reset the target), the monitor's start-up acknowledge (with the unlock
// dialogue of a read-protected QORCxxx), the fast baud rate, and the end of a session.
//
// Bytes addressed to the board go out with the interface select on and are answered by the board,
// not the monitor; none of them is an opcode, so a monitor that sees them skips them.
#include "debug/link/LinkStartup.h"
#include "debug/link/LinkDeadline.h"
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

bool LinkStartup::SendBoardByte(uint8_t byte) {
    return session_.transport.SendByte(byte) && session_.transport.FlushOutput();
}

bool LinkStartup::WaitForBoardEnd(uint64_t timeoutMs) {
    LinkDeadline deadline(session_.clock, timeoutMs);
    uint8_t byte = 0;
    while (!deadline.Passed()) {
        if (!replies_.WaitLineByte(byte, 1))
            continue;
        if (byte == monitor::BoardEnd)
            return true;
    }
    return false;
}

bool LinkStartup::OpenLink(unsigned port) {
    if (session_.interfaceKind != InterfaceClosed)
        return true;
    session_.transport.SetPortNumber(port);
    session_.transport.ApplySettings(SlowSettings);
    if (!session_.transport.OpenPort(true, false))
        return false;
    session_.interfaceKind = session_.profileKnown && session_.profile.Cpu().familyCode == FamilyCodeA42x
                                 ? InterfaceModemLines
                                 : InterfaceLegacySerial;
    return true;
}

int LinkStartup::Attach(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions) {
    session_.SetComIf(comIf);
    session_.highBaud = highBaud;
    session_.linkOptions = linkOptions;
    protocol_.ForgetCommand();
    if (!OpenLink(port))
        return ErrorOpenPort;
    IdentifyInterface();
    return LinkOk;
}

void LinkStartup::IdentifyInterface() {
    session_.transport.DiscardReceived();
    if (session_.highBaud && session_.interfaceKind == InterfaceLegacySerial) {
        // A session before may have left the port at the fast rate.
        session_.transport.ApplySettings(SlowSettings);
        Sleep(150ms);
    }
    session_.transport.SetInterfaceSelect(true);
    Sleep(50ms);
    SendBoardByte(monitor::BoardIdentify);

    // Bytes before the start of the reply are the monitor's, not the board's.
    std::string reply;
    bool started = false, ended = false;
    LinkDeadline deadline(session_.clock, IdentifyReplyMs);
    uint8_t byte = 0;
    while (!ended && !deadline.Passed()) {
        if (!replies_.WaitLineByte(byte, 1))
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
    boardCanReset_ = session_.profileKnown && session_.profile.Cpu().familyCode != FamilyCodeA42x;
    extendedClose_ = false;
    interfaceVersion_ = 0;
    if (started) {
        const uint8_t type = replyByte(1), version = replyByte(2), status = replyByte(3);
        interfaceVersion_ = version;
        if (session_.interfaceKind == InterfaceModemLines || session_.interfaceKind == InterfaceUsb2 ||
            session_.interfaceKind == InterfaceAdapter) {
            SendBoardByte(monitor::BoardAcknowledgeSerial);
            session_.interfaceKind = type == 2 ? InterfaceAdapter : InterfaceUsb2;
            if (version >= 3) {
                boardCanReset_ = (status & 0x01) != 0;
                targetPresent_ = (status & 0x04) != 0;
            }
        } else {
            SendBoardByte(monitor::BoardAcknowledgeUsb);
            session_.interfaceKind = InterfaceUsb3;
            if (version >= 3) {
                boardCanReset_ = (status & 0x01) != 0;
                targetPresent_ = (status & 0x08) != 0;
                if (type >= 2) {
                    session_.interfaceKind = InterfaceQorcBoard;
                    // The board for the QORCxxx chips reports its target in bit 0, as the
                    // documentation of the board states; unchecked on hardware.
                    targetPresent_ = (status & 0x01) != 0;
                }
            }
        }
        extendedClose_ = version >= 6;
        WaitForBoardEnd(BoardEndWaitMs);
    }
    if (session_.interfaceKind == InterfaceModemLines)
        session_.transport.ResetModemLines();
    else
        session_.transport.SetInterfaceSelect(false);
    Sleep(50ms);
}

// Waits for the monitor's acknowledge. A read-protected QORCxxx answers with how many debug
// sessions it has used instead; the user may spend the next one to unlock it.
LinkStartup::Announcement LinkStartup::AwaitAnnouncement(bool& unlockedOnce, int& error) {
    std::optional<LinkDeadline> deadline;
    deadline.emplace(session_.clock, StartupAckWaitMs);
    const bool qorc = session_.profile.IsCxxx();
    uint8_t byte = 0;
    while (!deadline->Passed()) {
        if (!replies_.WaitLineByte(byte, 1))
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
        if (session_.prompt.MessageBox(question, "Device Secured!", PromptButtons::YesNo, PromptIcon::Question) !=
            PromptYes) {
            error = ErrorSecured;
            return Announcement::Error;
        }
        session_.transport.DiscardReceived();
        SendBoardByte(monitor::UnlockRequest);
        uint8_t reply = 0;
        if (!replies_.WaitLineByte(reply, UnlockReplyWaitMs)) {
            // A chip that does not answer the unlock request is as good as one that never spoke.
            session_.linked = false;
            error = ErrorNoAck;
            return Announcement::Error;
        }
        if (reply != monitor::Acknowledge) {
            session_.prompt.MessageBox("Protocol Error!!!", "Alert", PromptButtons::Ok, PromptIcon::Warning);
            continue;
        }
        Sleep(200ms);
        SendBoardByte(monitor::UnlockConfirm);
        deadline.emplace(session_.clock, StartupAckWaitMs);
        if (!unlockedOnce) {
            // The unlocked chip starts again; once it has announced itself the whole link is
            // set up afresh.
            unlockedOnce = true;
            uint8_t again = 0;
            while (!deadline->Passed()) {
                if (replies_.WaitLineByte(again, 1) && again == monitor::Acknowledge)
                    return Announcement::Restart;
            }
            return Announcement::Silent;
        }
    }
    return Announcement::Silent;
}

int LinkStartup::LinkTarget(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions, bool noResetPrompt) {
    bool unlockedOnce = false;
    // Each round either ends or spends one of the chip's debug sessions; a chip that keeps
    // restarting cannot hold the start-up for ever.
    for (int round = 0; round <= monitor::SecuredSessions; ++round) {
        if (int error = Attach(comIf, port, highBaud, linkOptions); error != LinkOk)
            return error;
        if (!targetPresent_)
            return ErrorNoTarget;
        if (!boardCanReset_ && !session_.linked && !noResetPrompt)
            session_.prompt.MessageBox("Please reset target now", "Alert", PromptButtons::Ok, PromptIcon::Warning);
        if (session_.interfaceKind == InterfaceModemLines)
            session_.transport.SetStreamingReceive(false);
        session_.linked = true;
        if (session_.interfaceKind != InterfaceModemLines) {
            int error = LinkOk;
            Announcement heard = AwaitAnnouncement(unlockedOnce, error);
            if (heard == Announcement::Restart)
                continue;
            if (heard == Announcement::Error) {
                session_.linked = false;
                return error;
            }
            const bool hasWyx = (session_.profile.Cpu().flags & CpuFlag::WyxCoreMask) != 0;
            if (heard == Announcement::Silent &&
                (hasWyx || session_.interfaceKind == InterfaceUsb2 || session_.interfaceKind == InterfaceAdapter)) {
                session_.linked = false;
                return ErrorNoAck;
            }
        }
        return session_.highBaud ? SwitchToHighBaud() : LinkOk;
    }
    session_.linked = false;
    return ErrorNoAck;
}

int LinkStartup::SwitchToHighBaud() {
    if (session_.interfaceKind == InterfaceLegacySerial) {
        // The monitor's divisor is halved: 256 - c counts its clock steps per bit.
        const uint32_t before = commands_.ReadIo(MonitorBaudIo);
        if (before > 0xFFFF)
            return ErrorHighBaud;
        const unsigned steps = (256 - (before & 0xFF)) / 2;
        protocol_.BeginCommand(1);
        const bool sent = protocol_.SendCommand(monitor::WrIo) && protocol_.SendCommand(MonitorBaudIo) &&
                          protocol_.SendWord(static_cast<uint16_t>(256 - steps)) && protocol_.FlushCommand();
        // The monitor acknowledges at its new rate, so the byte arrives mangled or not at all; but
        // once something has come back the command has been taken at the old rate, which a host
        // switching on a timer alone cannot know of a slow or busy line.
        uint8_t acknowledge = 0;
        if (sent)
            replies_.WaitLineByte(acknowledge, IdentifyReplyMs);
        Sleep(20ms);
        if (!sent || !session_.transport.ApplySettings(FastSettings))
            return ErrorHighBaud;
        Sleep(20ms);
        session_.transport.DiscardReceived();
        Sleep(100ms);
        const uint32_t after = commands_.ReadIo(MonitorBaudIo);
        if (after > 0xFFFF || 256 - (after & 0xFF) != steps || (after & 0xFF00) != 0)
            return ErrorHighBaud;
        return LinkOk;
    }
    if (session_.fastBaud != 0 && (session_.interfaceKind == InterfaceUsb2 || session_.interfaceKind == InterfaceUsb3 ||
                                   session_.interfaceKind == InterfaceQorcBoard)) {
        // Nothing on the target's side changes: the board takes the host's rate as it comes.
        if (!session_.transport.ApplySettings(std::to_string(session_.fastBaud) + ",N,8,1"))
            return ErrorHighBaud;
        session_.transport.DiscardReceived();
        return LinkOk;
    }
    if (session_.interfaceKind == InterfaceAdapter) {
        const uint32_t before = commands_.ReadIo(AdapterCheckIo);
        session_.transport.SetInterfaceSelect(true);
        SendBoardByte(monitor::BoardHighBaud);
        Sleep(20ms);
        const bool applied = session_.transport.ApplySettings(FastSettings);
        Sleep(20ms);
        session_.transport.SetInterfaceSelect(false);
        if (!applied || before > 0xFFFF || commands_.ReadIo(AdapterCheckIo) != before)
            return ErrorHighBaud;
    }
    return LinkOk;
}

void LinkStartup::Close(bool alternate) {
    session_.linked = false;
    session_.deviceText.clear();
    if (session_.interfaceKind == InterfaceUsb2 || session_.interfaceKind == InterfaceUsb3 ||
        session_.interfaceKind == InterfaceQorcBoard) {
        session_.transport.SetInterfaceSelect(true);
        Sleep(10ms);
        session_.transport.DiscardReceived();
        SendBoardByte(alternate && extendedClose_ ? monitor::BoardCloseExtended : monitor::BoardClose);
        WaitForBoardEnd(BoardEndWaitMs);
    }
    if (session_.interfaceKind >= 1 && session_.interfaceKind <= LastInterfaceKind)
        session_.transport.OpenPort(false, true);
    session_.interfaceKind = InterfaceClosed;
}

void LinkStartup::EndSession(bool alternate) {
    Close(alternate);
    session_.linked = false;
    session_.SetComIf(nullptr);
}

bool LinkStartup::EraseSecuredChip() {
    session_.transport.DiscardReceived();
    bool sent = true;
    for (uint8_t byte : monitor::EraseRequest)
        sent = sent && session_.transport.SendByte(byte);
    uint8_t reply = 0;
    const bool answered = sent && replies_.WaitLineByte(reply, EraseReplyWaitMs);
    session_.linked = false;
    return answered && reply == monitor::EraseDone;
}

} // namespace qor

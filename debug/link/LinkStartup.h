// Opening the link: the port, the debug-interface board (which tells its kind, protocol version
// and whether it can reset the target), the monitor's start-up acknowledge (with the unlock
// dialogue of a read-protected QORCxxx), the fast baud rate, and the end of a session. Each
// operation that can fail answers a LinkError.
#pragma once
#include "debug/link/CQorComIf.h"
#include "debug/link/LinkCodes.h"
#include "debug/link/LinkCommands.h"
#include "debug/link/LinkProtocol.h"
#include "debug/link/LinkReplies.h"
#include "debug/link/LinkSession.h"

#include <cstdint>

namespace qor {

class LinkStartup : public LinkCodes {
public:
    static constexpr uint64_t StartupAckWaitMs = 1500;
    // The chip's reply to an unlock request is bounded like every other wait; running out gives
    // the error of that step.
    static constexpr uint64_t UnlockReplyWaitMs = 1000;
    static constexpr uint64_t EraseReplyWaitMs = 1000;

    LinkStartup(LinkSession& session, LinkProtocol& protocol, LinkReplies& replies, LinkCommands& commands)
        : session_(session), protocol_(protocol), replies_(replies), commands_(commands) {}

    bool OpenLink(unsigned port);
    // Opens the port and identifies the board, without waiting for the chip.
    int Attach(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions);
    void IdentifyInterface();
    int LinkTarget(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions, bool noResetPrompt);
    void Close(bool alternate);
    void EndSession(bool alternate);
    bool EraseSecuredChip();

    // What the board told at start-up.
    int InterfaceVersion() const { return interfaceVersion_; }
    bool TargetPresent() const { return targetPresent_; }
    bool BoardCanReset() const { return boardCanReset_; }
    bool ExtendedClose() const { return extendedClose_; }

private:
    // Bytes addressed to the board go out with the interface select on.
    bool SendBoardByte(uint8_t byte);
    bool WaitForBoardEnd(uint64_t timeoutMs);
    enum class Announcement { Heard, Silent, Restart, Error };
    Announcement AwaitAnnouncement(bool& unlockedOnce, int& error);
    int SwitchToHighBaud();

    LinkSession& session_;
    LinkProtocol& protocol_;
    LinkReplies& replies_;
    LinkCommands& commands_;
    int interfaceVersion_ = 0;
    bool targetPresent_ = true;
    bool boardCanReset_ = false;
    bool extendedClose_ = false;
};

} // namespace qor

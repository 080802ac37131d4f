// The link to the chip's monitor: the one object that talks to the target board. It holds the
// session record every part shares (LinkSession.h: the port, the chip, the options) and the
// parts, each of its own job:
//
//   LinkReplies    waiting for replies, resynchronising, the replay area of a resent command
//   LinkProtocol   framing a command, recording its bytes, taking its reply, retrying it
//   LinkCommands   I/O registers, internal RAM, external memory words, DSP words, run, fuses
//   LinkFlash      internal flash pages, the configuration words and the security bit
//   LinkDownload   block reads and writes with their verify, downloads of many pieces
//   LinkBatches    short runs of commands sent at once, their replies taken in order
//   LinkStartup    opening the link: the board, the target's reset, secured chips, the fast
//                  baud rate, and ending the session
//   ChipSetup      recognising the chip and setting it up for debugging
//
// What most callers use is forwarded from here; the rest is reached through the part.
#pragma once
#include "debug/link/ChipSetup.h"
#include "debug/link/LinkBatches.h"
#include "debug/link/LinkCodes.h"
#include "debug/link/LinkCommands.h"
#include "debug/link/LinkDownload.h"
#include "debug/link/LinkFlash.h"
#include "debug/link/LinkProtocol.h"
#include "debug/link/LinkReplies.h"
#include "debug/link/LinkSession.h"
#include "debug/link/LinkStartup.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qor {

class MSComm : public LinkCodes {
public:
    MSComm(SerialPortOpenerIf& opener, PromptIf& prompt, const ClockIf& clock);
    MSComm(const MSComm&) = delete;
    MSComm& operator=(const MSComm&) = delete;

    LinkSession& Session() { return session_; }
    const LinkSession& Session() const { return session_; }
    LinkProtocol& Protocol() { return protocol_; }
    LinkCommands& Commands() { return commands_; }
    LinkFlash& Flash() { return flash_; }
    LinkDownload& Download() { return download_; }
    LinkBatches& Batches() { return batches_; }
    LinkStartup& Startup() { return startup_; }
    ChipSetup& Chip() { return chip_; }

    SerialTransport& Transport() { return session_.transport; }
    bool Linked() const { return session_.linked; }
    int InterfaceKind() const { return session_.interfaceKind; }
    const TargetLinkTraits& Traits() const { return session_.traits; }
    const TargetProfile& Profile() const { return session_.profile; }
    void UseProfile(const TargetProfile& profile) { session_.UseProfile(profile); }
    void SetFastBaud(unsigned baud) { session_.fastBaud = baud; }

    uint32_t ReadIo(uint8_t reg) { return commands_.ReadIo(reg); }
    bool WriteIo(uint8_t reg, uint16_t value) { return commands_.WriteIo(reg, value); }
    uint32_t ReadIram(uint16_t address) { return commands_.ReadIram(address); }
    bool WriteIram(uint16_t address, uint32_t value) { return commands_.WriteIram(address, value); }
    uint32_t ReadXtMemAt(uint32_t address) { return commands_.ReadXtMemAt(address); }
    bool WriteWord(uint32_t address, uint16_t value) { return commands_.WriteWord(address, value); }
    uint32_t ReadDsp(uint16_t a, uint16_t b) { return commands_.ReadDsp(a, b); }
    uint32_t SetDspBreak(uint16_t a, uint8_t b) { return commands_.SetDspBreak(a, b); }

    bool ReceiveByte(uint8_t& byte, double& stamp) { return protocol_.ReceiveByte(byte, stamp); }
    size_t ReceiveCount() { return protocol_.ReceiveCount(); }

    bool ReadMemory(uint32_t address, int count, uint16_t* words) {
        return download_.ReadMemory(address, count, words);
    }
    bool WriteMemory(uint32_t address, int count, const uint16_t* words, bool verify) {
        return download_.WriteMemory(address, count, words, verify);
    }
    size_t WriteVerifiedPieces(std::span<const DownloadPiece> pieces, const DownloadProgress& progress) {
        return download_.WriteVerifiedPieces(pieces, progress);
    }
    uint32_t VerifyMismatchAddress() const { return download_.VerifyMismatchAddress(); }

    int Attach(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions) {
        return startup_.Attach(comIf, port, highBaud, linkOptions);
    }
    void Close(bool alternate) { startup_.Close(alternate); }
    void EndSession(bool alternate) { startup_.EndSession(alternate); }
    int ConnectChip(CQorComIf* comIf, unsigned port, bool highBaud, const TargetProfile& profile, unsigned linkOptions,
                    uint32_t cacheResource) {
        return chip_.ConnectChip(comIf, port, highBaud, profile, linkOptions, cacheResource);
    }

private:
    LinkSession session_;
    LinkReplies replies_{session_};
    LinkProtocol protocol_{session_, replies_};
    LinkFlash flash_{session_, protocol_};
    LinkCommands commands_{session_, protocol_, flash_};
    LinkDownload download_{session_, protocol_, replies_, commands_, flash_};
    LinkBatches batches_{session_, protocol_, replies_, commands_, download_};
    LinkStartup startup_{session_, protocol_, replies_, commands_};
    ChipSetup chip_{session_, replies_, commands_, download_, startup_};
};

} // namespace qor

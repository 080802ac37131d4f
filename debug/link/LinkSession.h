// What every part of the link shares for one open port: the serial transport, the user's prompt
// and the clock, the owner's callback, the chip the commands are shaped for, the board kind, the
// start-up options and the cache book. The parts (protocol, replies, commands, flash, download,
// batches, start-up, chip set-up) each keep only their own state beside it.
//
// Once the target is lost (`linked` false) reads give their none value and writes send nothing,
// until the link start-up marks it linked again.
#pragma once
#include "common/TargetProfile.h"
#include "debug/link/CQorComIf.h"
#include "debug/link/CacheLineBook.h"
#include "debug/link/LinkCodes.h"
#include "debug/link/SerialTransport.h"
#include "debug/link/TargetLinkTraits.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

class ClockIf;
class PromptIf;

struct LinkSession {
    LinkSession(SerialPortOpenerIf& opener, PromptIf& prompt, const ClockIf& clock);
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Every board but the modem-line one carries a UART line.
    bool Uart() const { return interfaceKind != LinkCodes::InterfaceModemLines; }
    // Bytes as the board carries them: buffered for a UART, clocked out over the modem lines.
    // False on a closed port.
    bool SendRaw(const uint8_t* bytes, size_t count);
    // Reply bytes waiting in the receive ring (the modem-line board is polled for them).
    size_t Available();
    // How long `bytes` take on the line at its rate, rounded up.
    uint64_t LineTimeMs(size_t bytes) const;
    // Null restores the built-in callback (which reports nothing and never aborts).
    void SetComIf(CQorComIf* callback) { comIf = callback ? callback : &defaultComIf; }
    // Marks the target lost, tells the owner once, and shows `alert` unless null. Lost in a
    // download, the monitor may have read the data as commands: the alert then says so.
    void LoseLink(const char* alert);
    // The chip the link talks to from now on (the command layouts follow its family).
    void UseProfile(const TargetProfile& chip);
    void MarkWritten(uint32_t address, size_t count) { cache.Mark(traits, address, count); }

    SerialTransport transport;
    PromptIf& prompt;
    const ClockIf& clock;
    CQorComIf defaultComIf;
    CQorComIf* comIf = &defaultComIf;

    TargetLinkTraits traits;
    TargetProfile profile;
    bool profileKnown = false;
    int interfaceKind = LinkCodes::InterfaceClosed;
    bool linked = false;

    // Start-up options.
    bool highBaud = false;
    // The rate the line of a USB board (kinds 3, 4, 6) takes with the high-baud option; 0 keeps
    // the rate the port opened at.
    unsigned fastBaud = 0;
    unsigned linkOptions = 0;

    // What the chip set-up read from the chip.
    std::string deviceText;
    uint16_t packageCode = 0;

    // Resynchronisations and words that read back wrong since the port was opened, and whether a
    // verified download is under way.
    uint64_t recoveries = 0;
    bool downloading = false;

    CacheLineBook cache;
};

} // namespace qor

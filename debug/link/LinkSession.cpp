/*
 * Holds the state shared by the link classes and hides which interface is in use. Sending and
 * counting bytes branch on the interface kind, LoseLink is the one way down for a failed link, and
 * UseProfile sets the traits that the other classes consult.
 */
#include "debug/link/LinkSession.h"

#include "platform/Prompt.h"

#include <cmath>
#include <cstring>

namespace qor {
namespace {

constexpr const char* AlertCaption = "Alert";

} // namespace

LinkSession::LinkSession(SerialPortOpenerIf& opener, PromptIf& userPrompt, const ClockIf& linkClock)
    : transport(opener, userPrompt, linkClock), prompt(userPrompt), clock(linkClock) {}

bool LinkSession::SendRaw(const uint8_t* bytes, size_t count) {
    if (interfaceKind == LinkCodes::InterfaceModemLines) {
        for (size_t i = 0; i < count; ++i) {
            if (!transport.BitBangSendByte(bytes[i]))
                return false;
        }
        return true;
    }
    if (interfaceKind < 1 || interfaceKind > LinkCodes::LastInterfaceKind)
        return false;
    // These bytes are only buffered, and callers must flush the transport before waiting for an
    // answer.
    return transport.WriteBuffered(bytes, count);
}

size_t LinkSession::Available() {
    return Uart() ? transport.BytesAvailable() : transport.BitBangBytesAvailable();
}

uint64_t LinkSession::LineTimeMs(size_t bytes) const {
    // Rounded up so that a fraction counts: 0.09 ms becomes 1 ms, not 0.
    return static_cast<uint64_t>(std::ceil(static_cast<double>(bytes) * transport.CharacterMilliseconds()));
}

void LinkSession::LoseLink(const char* alert) {
    if (!linked)
        return;
    // Cleared before the callback and the message, so a second loss during either returns at once
    // and one failure gives one alert.
    linked = false;
    comIf->OnLinkLost();
    if (!alert)
        return;
    // During a download only the alert's first line is kept: "Timeout\nPlease Reset" becomes
    // "Timeout" followed by the stray commands text.
    const std::string text = downloading
                                 ? std::string(alert, std::strcspn(alert, "\n")) + "\n" + LinkCodes::StrayCommandsText
                                 : std::string(alert);
    prompt.MessageBox(text, AlertCaption, PromptButtons::Ok, PromptIcon::Warning);
}

void LinkSession::UseProfile(const TargetProfile& chip) {
    profile = chip;
    profileKnown = true;
    const CpuClass& cpu = chip.Cpu();
    traits.familyId = static_cast<uint16_t>(cpu.familyCode);
    traits.noAcknowledge = cpu.familyCode == FamilyCodeA42x;
    traits.wordAddressedFlash = cpu.familyCode == FamilyCodeB7x0;
    traits.internalFlashWords = static_cast<uint32_t>(cpu.flashCodeSize);
    traits.codeMapping = chip.codeMapping;
}

} // namespace qor

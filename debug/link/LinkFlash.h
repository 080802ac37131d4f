// The chip's internal flash: pages of 64 words aligned on 64, written by word address and count
// on some families and by byte address and count on the others, and the configuration words and
// security bit that live in it.
#pragma once
#include "debug/link/LinkProtocol.h"
#include "debug/link/LinkSession.h"

#include <cstddef>
#include <cstdint>

namespace qor {

class LinkFlash {
public:
    LinkFlash(LinkSession& session, LinkProtocol& protocol) : session_(session), protocol_(protocol) {}

    // At most one page; more is refused with a message.
    bool WriteFlashPage(uint32_t address, int count, const uint16_t* words);
    // Split at the page ends.
    bool WriteFlash(uint32_t address, int count, const uint16_t* words);
    // Options in the order the programmer takes them from the image's configuration word.
    // Only on the QORB7x0 family; false when a word could not be written.
    bool WriteConfigWords(bool first, bool second, bool third, unsigned fourth, unsigned fifth);
    // Only with `on`, on chips with word-addressed flash.
    bool SetSecurityBit(bool on);

private:
    bool FlashRequest(uint32_t address, size_t count, const uint16_t* words);

    LinkSession& session_;
    LinkProtocol& protocol_;
};

} // namespace qor

// The chip's internal flash (pages of 64 words aligned on 64; word-addressed on some families,
// byte-addressed on the others), its configuration words, the QORCxxx fuses and the session key
// of a secured debug session.
#include "debug/link/MSComm.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <vector>

namespace qor {

using namespace monitor;

namespace {

constexpr uint32_t SecurityWord = 0x8010;

} // namespace

// Sends one write as a single exchange: command byte, 16-bit address, one-byte amount, data with
// each word low byte first, then the acknowledge. It checks neither the link nor page limits, so
// callers must do both.
bool MSComm::FlashRequest(uint32_t address, size_t count, const uint16_t* words) {
    BeginAckCommand();
    std::vector<uint8_t> data;
    data.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        data.push_back(static_cast<uint8_t>(words[i]));
        data.push_back(static_cast<uint8_t>(words[i] >> 8));
    }
    const bool byWord = traits_.wordAddressedFlash;
    // Byte-addressed chips take address and amount doubled: 64 words at word 0x120 go out as
    // address 0x240, amount 128. Only 16 address bits are sent, so there the word address must
    // stay below 0x8000.
    uint16_t where = static_cast<uint16_t>(byWord ? address : address * 2);
    uint8_t amount = static_cast<uint8_t>(byWord ? count : count * 2);
    return SendCommand(FuseOrFlash) && SendWord(where) && SendCommand(amount) && SendBlock(data.data(), data.size()) &&
           WaitAck();
}

bool MSComm::WriteFlashPage(uint32_t address, int count, const uint16_t* words) {
    if (count > static_cast<int>(FlashPageWords)) {
        prompt_.MessageBox("Too big buffer for WrFlash", "Alert", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    if (count <= 0)
        return true;
    if (!linked_)
        return false;
    const size_t n = static_cast<size_t>(count);
    // On word-addressed chips one request carries either a single word or a whole aligned page.
    // Ten words at 0x40 therefore take ten requests, while 64 words at 0x40 take one.
    if (!traits_.wordAddressedFlash || n == 1 || (n == FlashPageWords && address % FlashPageWords == 0))
        return FlashRequest(address, n, words);
    for (size_t i = 0; i < n; ++i) {
        if (!FlashRequest(address + static_cast<uint32_t>(i), 1, words + i))
            return false;
    }
    return true;
}

// Cuts the range at page boundaries: 100 words at address 48 become 16 words up to 64, a full page
// at 64, and the last 20 at 128. A failure returns at once and leaves the earlier parts written.
bool MSComm::WriteFlash(uint32_t address, int count, const uint16_t* words) {
    if (count <= 0)
        return true;
    if (!linked_)
        return false;
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        size_t toPageEnd = FlashPageWords - address % FlashPageWords;
        // Only a tail that stops short of the page end leaves here; one that ends exactly on it
        // goes through the loop, which then finds nothing left.
        if (left < toPageEnd)
            return WriteFlashPage(address, static_cast<int>(left), words);
        bool ok = true;
        if (!traits_.wordAddressedFlash || toPageEnd == FlashPageWords) {
            ok = FlashRequest(address, toPageEnd, words);
        } else {
            for (size_t i = 0; i < toPageEnd && ok; ++i)
                ok = FlashRequest(address + static_cast<uint32_t>(i), 1, words + i);
        }
        if (!ok)
            return false;
        address += static_cast<uint32_t>(toPageEnd);
        words += toPageEnd;
        left -= toPageEnd;
    }
    return true;
}

bool MSComm::WriteConfigWords(bool first, bool second, bool third, unsigned fourth, unsigned fifth) {
    if (traits_.familyId != FamilyQorB7x0 || !linked_)
        return false;
    // The three flags are stored inverted, true as 0, and the two numbers are spread one bit per
    // word: a fifth of 5 puts 1, 0, 1 into 0x8002 to 0x8004. The words are written in table order,
    // not address order.
    const struct {
        uint32_t address;
        uint16_t value;
    } words[] = {
        {0x8001, static_cast<uint16_t>(second ? 0 : 1)},    {0x8008, static_cast<uint16_t>(third ? 0 : 1)},
        {0x8000, static_cast<uint16_t>(first ? 0 : 1)},     {0x8002, static_cast<uint16_t>(fifth & 1)},
        {0x8003, static_cast<uint16_t>((fifth >> 1) & 1)},  {0x8004, static_cast<uint16_t>((fifth >> 2) & 1)},
        {0x8005, static_cast<uint16_t>(fourth & 1)},        {0x8006, static_cast<uint16_t>((fourth >> 1) & 1)},
        {0x8007, static_cast<uint16_t>((fourth >> 2) & 1)},
    };
    for (const auto& word : words) {
        if (!WriteFlashPage(word.address, 1, &word.value))
            return false;
    }
    return true;
}

// Can only set the bit, by writing 0; asking for off returns false with nothing sent.
bool MSComm::SetSecurityBit(bool on) {
    if (!linked_ || !on || !traits_.wordAddressedFlash)
        return false;
    const uint16_t zero = 0;
    return WriteFlashPage(SecurityWord, 1, &zero);
}

// Shares its command byte with the flash write, but a single index byte follows and a word comes
// back instead of an acknowledge.
uint32_t MSComm::ReadFuse(uint8_t index) {
    if (!traits_.IsQorC() || !linked_)
        return 0;
    BeginCommand(2);
    return SendCommand(FuseOrFlash) && SendCommand(index) ? ReadReplyWord() : UnknownValue;
}

bool MSComm::FindSessionWithKey(int& session) {
    uint32_t mask = ReadFuse(SessionMaskFuse);
    if (!traits_.IsQorC() || mask == UnknownValue)
        return false;
    for (int n = FirstKeySession; n <= LastKeySession; ++n) {
        // A clear bit selects the session, and the lowest such number wins; session 2, for
        // instance, is tested at bit 9.
        if ((mask & (1u << (7 + n))) == 0) {
            session = n;
            return true;
        }
    }
    return false;
}

bool MSComm::ReadFuseKey(std::array<uint16_t, SessionKeyWords>& key) {
    int session = 0;
    if (!FindSessionWithKey(session))
        return false;
    // Keeps the key words out of the capture. The loop ends through its condition rather than a
    // return, so capturing is switched on again after a failure too.
    transport_.WithholdFromCapture(true);
    bool ok = true;
    for (int i = 0; i < SessionKeyWords && ok; ++i) {
        uint32_t word = ReadFuse(static_cast<uint8_t>(SessionKeyWords * session + i));
        ok = word != UnknownValue;
        key[static_cast<size_t>(i)] = ok ? static_cast<uint16_t>(word) : 0;
    }
    transport_.WithholdFromCapture(false);
    // No partly read key is handed back. When no session was found, though, the method returned
    // earlier and the caller's array is unchanged.
    if (!ok)
        key.fill(0);
    return ok;
}

// The session number serves only as a condition here; the registers written are the same for every
// session. A failed write stops the loop with the earlier registers already loaded.
bool MSComm::LoadSessionKey(const std::array<uint16_t, SessionKeyWords>& key) {
    int session = 0;
    if (!FindSessionWithKey(session))
        return false;
    transport_.WithholdFromCapture(true);
    bool ok = true;
    for (int i = 0; i < SessionKeyWords && ok; ++i)
        ok = WriteIo(static_cast<uint8_t>(SessionKeyFirstIo + i), key[static_cast<size_t>(i)]);
    transport_.WithholdFromCapture(false);
    return ok;
}

} // namespace qor

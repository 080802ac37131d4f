/*
 * Writes 16-bit words to the chip's flash as requests made of an address, a length and the data,
 * then waits for the acknowledge. WriteFlash cuts a long run at the 64-word page ends,
 * WriteFlashPage takes what fits in one page, and both end in FlashRequest. The configuration and
 * security words go through WriteFlashPage one at a time. The first failure stops the work and
 * does not undo words written before it.
 */
#include "debug/link/LinkFlash.h"

#include "platform/Prompt.h"

#include <vector>

namespace qor {

using namespace monitor;

namespace {

constexpr uint32_t SecurityWord = 0x8010;

} // namespace

bool LinkFlash::FlashRequest(uint32_t address, size_t count, const uint16_t* words) {
    protocol_.BeginAckCommand();
    std::vector<uint8_t> data;
    data.reserve(2 * count);
    for (size_t i = 0; i < count; ++i)
        LinkProtocol::AppendWord(data, words[i]);
    const bool byWord = session_.traits.wordAddressedFlash;
    // Chips addressed by byte get both numbers doubled: 64 words at 0x0100 go out as address
    // 0x0200 and length 128. The length is a single byte, so a request must stay within a page;
    // two pages would give 256 and wrap to 0.
    uint16_t where = static_cast<uint16_t>(byWord ? address : address * 2);
    uint8_t amount = static_cast<uint8_t>(byWord ? count : count * 2);
    return protocol_.SendCommand(FuseOrFlash) && protocol_.SendWord(where) && protocol_.SendCommand(amount) &&
           protocol_.SendBlock(data.data(), data.size()) && protocol_.WaitAck();
}

bool LinkFlash::WriteFlashPage(uint32_t address, int count, const uint16_t* words) {
    if (count > static_cast<int>(FlashPageWords)) {
        session_.prompt.MessageBox("Too big buffer for WrFlash", "Alert", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    if (count <= 0)
        return true;
    if (!session_.linked)
        return false;
    const size_t n = static_cast<size_t>(count);
    // On word-addressed chips one request carries either a single word or a whole aligned page;
    // three words at 0x10 become requests at 0x10, 0x11 and 0x12.
    if (!session_.traits.wordAddressedFlash || n == 1 || (n == FlashPageWords && address % FlashPageWords == 0))
        return FlashRequest(address, n, words);
    for (size_t i = 0; i < n; ++i) {
        if (!FlashRequest(address + static_cast<uint32_t>(i), 1, words + i))
            return false;
    }
    return true;
}

bool LinkFlash::WriteFlash(uint32_t address, int count, const uint16_t* words) {
    if (count <= 0)
        return true;
    if (!session_.linked)
        return false;
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        // For 100 words at address 100, 28 reach the page end at 128, 64 fill the next page, and
        // the last 8 go to WriteFlashPage at 192.
        size_t toPageEnd = FlashPageWords - address % FlashPageWords;
        if (left < toPageEnd)
            return WriteFlashPage(address, static_cast<int>(left), words);
        bool ok = true;
        if (!session_.traits.wordAddressedFlash || toPageEnd == FlashPageWords) {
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

bool LinkFlash::WriteConfigWords(bool first, bool second, bool third, unsigned fourth, unsigned fifth) {
    if (session_.traits.familyId != FamilyQorB7x0 || !session_.linked)
        return false;
    // The three flags are stored inverted, true as 0. The numbers are spread one bit to a word: a
    // fifth of 5 puts 1, 0, 1 into 0x8002 to 0x8004.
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

bool LinkFlash::SetSecurityBit(bool on) {
    // Doubled for a byte-addressed chip, 0x8010 would be cut to 0x0020 and hit ordinary flash.
    if (!session_.linked || !on || !session_.traits.wordAddressedFlash)
        return false;
    const uint16_t zero = 0;
    return WriteFlashPage(SecurityWord, 1, &zero);
}

} // namespace qor

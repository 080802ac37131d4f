/*
 * Decides whether a key fits an encrypted image by deciphering just the header words it needs.
 * `CheckFirmwareAesKey` follows up to two index words to the boot entry and compares the entry's
 * two words; `BootHeaderReader` deciphers each word on demand.
 */
#include "programmer/FirmwareKeyCheck.h"

#include "buildsys/FirmwareImage.h"

#include <optional>

namespace qor {
namespace {

constexpr uint32_t GroupWords = 8;

static_assert(BootEntryFirstWord == FirmwareImageSignature);

class BootHeaderReader {
public:
    BootHeaderReader(const Key128& key, std::span<const uint16_t> image, bool nandBoot, uint32_t deviceStart)
        : key_(key), image_(image), base_(nandBoot ? 0 : deviceStart), mask_(nandBoot ? 1023 : ~0u) {}

    // The deciphered word at image word `p`; nothing outside the image.
    std::optional<uint16_t> Word(uint32_t p) const {
        if (p >= image_.size())
            return std::nullopt;
        // A keystream block covers eight words and is derived from the group's first word: word
        // 1029 takes element 5 of the block for 1024, which under the NAND mask is the block for
        // 0.
        const uint32_t group = p & ~(GroupWords - 1);
        const std::array<uint16_t, 8> stream = key_.EncryptCheckBlock(base_ + (group & mask_));
        return static_cast<uint16_t>(image_[p] ^ stream[p - group]);
    }

private:
    const Key128& key_;
    std::span<const uint16_t> image_;
    uint32_t base_;
    uint32_t mask_;
};

bool IsIndexMarker(uint16_t word) {
    return (word >> 8) == BootEntryIndexMarker;
}

} // namespace

bool CheckFirmwareAesKey(const Key128& key, std::span<const uint16_t> image, bool nandBoot, std::string& error,
                         uint32_t deviceStart) {
    error.clear();
    if (nandBoot && !key.PassesCheck())
        error += "Incompatible AES Key!\r\nAES Key used for encryption does not work for NAND Boot\r\n";
    const BootHeaderReader reader(key, image, nandBoot, deviceStart);
    uint32_t index = BootHeaderWord;
    std::optional<uint16_t> word = reader.Word(index);
    if (word && IsIndexMarker(*word)) {
        // The distance counts from the word after the marker: 0x7803 at 1024 leads to 1028.
        index = BootHeaderWord + 1 + (*word & 0xFF);
        word = reader.Word(index);
        if (word && IsIndexMarker(*word))
            index += (*word & 0xFF) + 1u;
    }
    const std::optional<uint16_t> entry = reader.Word(index);
    const std::optional<uint16_t> next = reader.Word(index + 1);
    // A header running past the image gives no word and counts as a mismatch.
    if (!entry || !next || *entry != BootEntryFirstWord || *next != BootEntrySecondWord)
        error += "Encryption key does not seem to match Firmware Encryption!\r\nMaybe wrong Boot Source selected in "
                 "project settings?";
    return error.empty();
}

} // namespace qor

// Whether an encrypted firmware image was sealed with the project's key, checked before it is
// programmed: the boot entry of the image is deciphered with the key and must read as a boot
// entry does. The key is only used here, never shown: the messages name no key material.
#pragma once
#include "common/Key128.h"

#include <cstdint>
#include <span>
#include <string>

namespace qor {

// Word 1024 of a firmware image starts the boot header table: the boot entry itself, or a word
// 'x' in its high byte whose low byte says how far on the entry lies.
inline constexpr uint32_t BootHeaderWord = 1024;
inline constexpr uint16_t BootEntryIndexMarker = 0x78;
// The two words every boot entry starts with: the firmware signature, then the boot tag.
inline constexpr uint16_t BootEntryFirstWord = 0x4B45;
inline constexpr uint16_t BootEntrySecondWord = 0xB007;

// Empties `error` first; true when it is still empty. With `nandBoot` the keystream repeats
// every 1024 words and the key must pass the NAND boot check; otherwise the counter starts at
// `deviceStart`.
bool CheckFirmwareAesKey(const Key128& key, std::span<const uint16_t> image, bool nandBoot, std::string& error,
                         uint32_t deviceStart);

} // namespace qor

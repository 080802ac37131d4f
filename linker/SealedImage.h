// The sealed image: a copy of the flat image whose encrypted segments ('#' blocks of -b) and
// AES blocks (-a) are enciphered with AES-128 in counter mode over 16-bit words, for targets
// that decrypt their firmware while loading it. The counter block is the key-check block of
// common/Key128.h; the target's loader builds the same blocks.
//
// The key is secret: nothing here logs or prints it.
#pragma once
#include "linker/LinkContext.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::kyvbind {

// Enciphers `count` words in place that sit at image address `address`. Word mode uses all
// eight keystream words of a block, byte mode four; either way the counter address grows by
// eight per block. With a window W the counter address is (address mod W) + base.
void EncryptImageWords(const uint8_t key[16], uint32_t address, uint16_t* words, size_t count, uint32_t base,
                       uint32_t window, bool byteMode);

// The sealed format asks for a key: without -A it is an error ("no key given", on standard
// output), not an image enciphered with an all-zero key. False after the message.
bool CheckSealedKey(LinkContext& ctx);

// The sealed copy of the flat image (`flat` holds the image's words from address 0): every
// encrypted segment with initialised words, then every AES block inside the image, each copied
// again from the flat image and enciphered. Logs what it enciphers, never the key.
std::vector<uint16_t> SealImage(LinkContext& ctx, const std::vector<uint16_t>& flat);

// With the sealed format, after the other image files: the -y patches go into the flat image,
// the sealed copy gets its own CRC and a last word that makes it add up to 0, and is written to
// "sealed.bin", with DFU parameters also to "sealed.dfu".
void WriteSealedImage(LinkContext& ctx);

} // namespace qor::kyvbind

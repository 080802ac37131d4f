/*
 * Encrypts a block that starts as zeros under the key and returns "KCV " with the first three
 * result bytes in hex.
 */
#include "programmer/KeyFingerprint.h"

#include "common/Aes128.h"
#include "common/Numbers.h"

namespace qor {

std::string KeyFingerprint(const std::array<uint8_t, 16>& key) {
    AesCipher cipher(key.data());
    std::array<uint8_t, AesBlockSize> block{};
    cipher.EncryptBlock(nullptr, block.data());
    std::string text = "KCV ";
    for (int i = 0; i < 3; ++i)
        text += HexString2(block[static_cast<size_t>(i)]);
    block.fill(0);
    return text;
}

} // namespace qor

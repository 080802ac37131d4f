/*
 * Runs one AES block encryption under the given key and prints the first four result bytes in
 * hexadecimal after a fixed prefix.
 */
#include "common/KeyCheckValue.h"

#include "common/Aes128.h"
#include "common/Numbers.h"

namespace qor {

std::string KeyCheckValueText(const std::array<uint8_t, 16>& key) {
    AesCipher cipher(key.data());
    std::array<uint8_t, AesBlockSize> block{};
    cipher.EncryptBlock(nullptr, block.data());
    std::string text = "KCV ";
    for (size_t i = 0; i < 4; ++i)
        text += HexString2(block[i]);
    block.fill(0);
    return text;
}

} // namespace qor

// "qortool aes encrypt|decrypt KEYFILE BLOCK": one AES-128 block. The key is read from a file
// (hex groups or the brace form), never from the command line, where other users could read it.
#include "Commands.h"
#include "common/Aes128.h"
#include "common/Key128.h"
#include "common/Numbers.h"

#include <cstdio>

namespace qor::tool {

int CmdAesBlock(const Args& args) {
    if (args.size() != 3 || (args[0] != "encrypt" && args[0] != "decrypt")) {
        std::fprintf(stderr, "usage: qortool aes encrypt|decrypt KEYFILE BLOCK (32 hex digits)\n");
        return 2;
    }
    std::string keyText;
    if (!ReadWholeFile(args[1], keyText))
        return 1;
    while (!keyText.empty() && (keyText.back() == '\n' || keyText.back() == '\r' || keyText.back() == ' '))
        keyText.pop_back();
    Key128 key;
    if (keyText.empty() || !key.Parse(keyText)) {
        std::fprintf(stderr, "qortool: %s holds no valid key\n", args[1].c_str());
        return 1;
    }
    const std::string& hex = args[2];
    uint8_t in[16];
    if (hex.size() != 32) {
        std::fprintf(stderr, "qortool: a block is 32 hex digits\n");
        return 2;
    }
    for (int i = 0; i < 16; ++i) {
        if (!ParseHexByte(std::string_view(hex).substr(2 * i, 2), in[i])) {
            std::fprintf(stderr, "qortool: a block is 32 hex digits\n");
            return 2;
        }
    }
    AesCipher cipher(key.Bytes().data());
    uint8_t out[16];
    if (args[0] == "encrypt")
        cipher.EncryptBlock(in, out);
    else
        cipher.DecryptBlock(in, out);
    std::string text;
    for (uint8_t b : out)
        text += HexString2(b);
    std::printf("%s\n", text.c_str());
    return 0;
}

} // namespace qor::tool

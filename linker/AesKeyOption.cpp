// Parsing of the -A key. The key is secret: no message prints it, a rejected key included.
#include "linker/AesKeyOption.h"

#include "linker/HexText.h"
#include "linker/LinkLog.h"

#include "common/Key128Text.h"
#include "common/TextHelpers.h"

#include <cstdio>
#include <string>

namespace qor::kyvbind {

namespace {

// The hex form; on success `rest` is what follows the eighth group.
bool ReadHexKey(std::string_view text, uint8_t key[16], std::string_view& rest) {
    size_t pos = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        pos = 2;
    for (int group = 0; group < 8; ++group) {
        if (pos < text.size() && (text[pos] == ' ' || text[pos] == '-' || text[pos] == '.'))
            ++pos;
        uint32_t value = 0;
        for (int digit = 0; digit < 4; ++digit, ++pos) {
            const int d = pos < text.size() ? HexDigitValue(text[pos]) : -1;
            if (d < 0)
                return false;
            value = value * 16u + static_cast<uint32_t>(d);
        }
        key[2 * group] = static_cast<uint8_t>(value >> 8);
        key[2 * group + 1] = static_cast<uint8_t>(value & 0xFFu);
    }
    rest = text.substr(pos);
    return true;
}

} // namespace

bool ParseAesKeyOption(LinkContext& ctx, std::string_view text) {
    AesKeyOption aes{};
    std::string_view rest;
    // The brace form; a text that is no key text is tried as hex digits (and fails there).
    if (text.size() >= AesKeyTextLength && text[0] == '{' && text[AesKeyTextLength - 1] == '}' &&
        AesKeyTextDecode(aes.key, text.substr(0, AesKeyTextLength))) {
        aes.fromKeyText = true;
        rest = text.substr(AesKeyTextLength);
    } else if (!ReadHexKey(text, aes.key, rest)) {
        LinkError(ctx, "Invalid AES Key Length: %s\n", "<hidden>");
        return false;
    }
    const std::string_view afterKey = rest;
    bool valid = true;
    if (!rest.empty()) {
        valid = false;
        if (rest[0] == ',') {
            HexRead read = ReadHexDigits(rest.substr(1));
            aes.baseAddress = read.value;
            rest.remove_prefix(1 + read.length);
            valid = rest.empty();
            if (!rest.empty() && rest[0] == ',') {
                read = ReadHexDigits(rest.substr(1));
                aes.windowSize = read.value;
                rest.remove_prefix(1 + read.length);
                valid = rest.empty();
                if (StrEqualNoCase(rest, ",BYTE")) {
                    aes.byteMode = true;
                    valid = true;
                }
            }
        }
    }
    if (!valid) {
        LinkError(ctx, "Invalid AES key text: <hidden>%s\n", std::string(afterKey).c_str());
        return false;
    }
    aes.given = true;
    ctx.options.aes = aes;
    return true;
}

} // namespace qor::kyvbind

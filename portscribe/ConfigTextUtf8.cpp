/*
 * Converts names between UTF-16 and UTF-8 one character at a time. Towards UTF-8, surrogate pairs
 * are joined into one character before AppendUtf8 writes its one to four bytes. In the other
 * direction DecodeUtf8 reports each character with the number of bytes it used, and characters
 * above 0xFFFF are split into pairs again. The unit limit applies to that direction alone.
 */
#include "portscribe/ConfigTextUtf8.h"

namespace qor::portscribe {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character at text[at] and its length in bytes; an invalid sequence is one Latin-1 byte.
char32_t DecodeUtf8(std::string_view text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    size_t follow = 0;
    char32_t c = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        c = lead & 0x07;
    }
    // A sequence cut off by the end of the text falls back to its lead byte with length 1, and the
    // bytes after it are decoded on their own.
    if (follow == 0 || at + follow >= text.size())
        return lead;
    for (size_t i = 1; i <= follow; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return lead;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest value each length may carry: 0xE0 0x80 0x80 decodes to 0, below 0x800, and is
    // refused as overlong.
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[follow] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return lead;
    length = follow + 1;
    return c;
}

} // namespace

std::string ConfigTextToUtf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        AppendUtf8(out, c);
    }
    return out;
}

ConfigText ConfigTextFromUtf8(std::string_view text, size_t maxUnits) {
    ConfigText out;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const char32_t c = DecodeUtf8(text, at, length);
        at += length;
        if (c < 0x10000) {
            if (out.size() + 1 > maxUnits)
                break;
            out += static_cast<char16_t>(c);
        } else {
            // A pair needs both units, so with 61 of 62 used it ends the text, and shorter
            // characters after it are left out too.
            if (out.size() + 2 > maxUnits)
                break;
            // U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

} // namespace qor::portscribe

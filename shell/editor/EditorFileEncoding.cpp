/*
 * Converts between the bytes of a file and the UTF-8 text of the control in five encodings.
 * Detection looks for a byte-order mark first and otherwise asks whether the bytes are valid
 * UTF-8. Decoding drops the mark and encoding writes it again, so the caller has to keep the
 * encoding from load to save. UTF-16 goes through code points, surrogate pairs being joined on the
 * way in and split on the way out. Conversions that can fail build their result in a local string,
 * so a failure leaves the caller's output as it was.
 */
#include "shell/editor/EditorFileEncoding.h"

#include "shell/editor/EditorTextCodec.h"

#include <cstdint>

namespace qor {
namespace {

// A string_view made from a literal ends at the first NUL; these marks hold none, so their sizes
// are 3, 2 and 2.
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Utf16BeMark = "\xFE\xFF";

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        // A length of 0 must end the loop, since adding it to i would never advance.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Each continuation byte takes six bits and the lead byte the rest: 0x20AC becomes E2 82 AC. The
// range is not checked, so callers must pass no surrogate and nothing above 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The code point of the well-formed sequence of `length` bytes at utf8[i].
std::uint32_t CodePoint(std::string_view utf8, std::size_t i, std::size_t length) {
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
    // signed.
    const auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i + k])); };
    switch (length) {
    case 1:
        return at(0);
    case 2:
        return ((at(0) & 0x1F) << 6) | (at(1) & 0x3F);
    case 3:
        return ((at(0) & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
    default:
        return ((at(0) & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) | (at(3) & 0x3F);
    }
}

bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& utf8) {
    if (bytes.size() % 2 != 0)
        return false;
    const auto unit = [&](std::size_t k) {
        const auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
        const auto second = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k + 1]));
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); k += 2) {
        std::uint32_t code = unit(k);
        // A low surrogate met here has no high one before it, because a proper pair is consumed
        // whole below.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // The size is even, so a unit that starts inside the bytes is complete and unit(k + 2)
            // reads nothing past the end.
            if (k + 2 >= bytes.size())
                return false;
            const std::uint32_t low = unit(k + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Advancing k here makes the
            // loop step over the low half too.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            k += 2;
        }
        AppendUtf8(out, code);
    }
    utf8 = std::move(out);
    return true;
}

void AppendUtf16Unit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

// The control text holds only well-formed UTF-8 unless an 8-bit file put other bytes there; a
// byte that is not part of a sequence goes out as the character of its number, as it came in.
std::string EncodeUtf16(std::string_view utf8, bool bigEndian) {
    // The mark goes in before any text, so an empty text still encodes to two bytes.
    std::string out(bigEndian ? Utf16BeMark : Utf16LeMark);
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, i);
        const std::uint32_t code = length == 0 ? static_cast<unsigned char>(utf8[i]) : CodePoint(utf8, i, length);
        i += length == 0 ? 1 : length;
        if (code >= 0x10000) {
            // The reverse of the joining in DecodeUtf16: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            AppendUtf16Unit(out, 0xD800 + ((code - 0x10000) >> 10), bigEndian);
            AppendUtf16Unit(out, 0xDC00 + ((code - 0x10000) & 0x3FF), bigEndian);
        } else {
            AppendUtf16Unit(out, code, bigEndian);
        }
    }
    return out;
}

} // namespace

// The UTF-8 mark decides by itself, without a look at the bytes after it, while a UTF-16 mark
// counts only if the rest decodes.
EditorEncoding DetectEditorEncoding(std::string_view bytes) {
    if (bytes.starts_with(Utf8Mark))
        return EditorEncoding::Utf8Bom;
    // A UTF-16 file whose text does not decode is shown byte for byte instead.
    std::string decoded;
    if (bytes.starts_with(Utf16LeMark) && DecodeUtf16(bytes.substr(2), false, decoded))
        return EditorEncoding::Utf16Le;
    if (bytes.starts_with(Utf16BeMark) && DecodeUtf16(bytes.substr(2), true, decoded))
        return EditorEncoding::Utf16Be;
    // FF and FE occur nowhere in valid UTF-8, so a file with a UTF-16 mark that failed to decode
    // ends up as EightBit.
    return IsValidUtf8(bytes) ? EditorEncoding::Utf8 : EditorEncoding::EightBit;
}

bool DecodeEditorFile(std::string_view bytes, EditorEncoding encoding, std::string& utf8) {
    switch (encoding) {
    case EditorEncoding::EightBit:
        utf8 = BytesToEditorText(bytes);
        return true;
    case EditorEncoding::Utf8:
        utf8 = std::string(bytes);
        return true;
    case EditorEncoding::Utf8Bom:
        // The mark is optional for decoding: bytes without it are taken whole.
        utf8 = std::string(bytes.substr(bytes.starts_with(Utf8Mark) ? Utf8Mark.size() : 0));
        return true;
    case EditorEncoding::Utf16Le:
        return DecodeUtf16(bytes.substr(bytes.starts_with(Utf16LeMark) ? 2 : 0), false, utf8);
    case EditorEncoding::Utf16Be:
        return DecodeUtf16(bytes.substr(bytes.starts_with(Utf16BeMark) ? 2 : 0), true, utf8);
    }
    return false;
}

bool EncodeEditorFile(std::string_view utf8, EditorEncoding encoding, std::string& bytes) {
    switch (encoding) {
    case EditorEncoding::EightBit: {
        std::size_t unmapped = 0;
        std::string out = EditorTextToBytes(utf8, &unmapped);
        // One character without a byte is enough to refuse; the text with '?' in it is dropped and
        // never reaches the caller.
        if (unmapped != 0)
            return false;
        bytes = std::move(out);
        return true;
    }
    case EditorEncoding::Utf8:
        bytes = std::string(utf8);
        return true;
    case EditorEncoding::Utf8Bom:
        bytes = std::string(Utf8Mark) + std::string(utf8);
        return true;
    case EditorEncoding::Utf16Le:
    case EditorEncoding::Utf16Be:
        bytes = EncodeUtf16(utf8, encoding == EditorEncoding::Utf16Be);
        return true;
    }
    return false;
}

} // namespace qor

/*
 * Turns single table items into assembler text and adds the words they will occupy to the caller's
 * running count. Text and count must grow together, because the count serves as the offset of
 * whatever is written next.
 */
#include "portscribe/DescriptorTableText.h"

namespace qor::portscribe {
namespace {

constexpr size_t BytesPerLine = 12;

char CommentCharacter(uint32_t c) {
    if (c < 0x20 || c == 0x7F || c > 0xFF)
        return '?';
    return static_cast<char>(c);
}

} // namespace

void WriteWordLine(uint32_t& words, TextBuffer& text, const char* label, uint32_t value) {
    text.Print("%s\tdw\t%u\n", label, value);
    ++words;
}

void WriteByteLines(uint32_t& words, TextBuffer& text, std::span<const uint8_t> bytes) {
    // Thirteen bytes fill one line and open a second; the pad byte follows the thirteenth, and the
    // count grows by 7. Since twelve is even, an odd count ends in an open line, so the pad's
    // leading comma has a value before it.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % BytesPerLine == 0)
            text.Append("\tdb\t");
        text.Print("0x%02X", bytes[i]);
        if (i % BytesPerLine == BytesPerLine - 1)
            text.Print("\n");
        else if (i + 1 < bytes.size())
            text.Append(", ");
    }
    // An even count that leaves a line open is ended by the closing line end alone.
    if (bytes.size() % 2 != 0)
        text.Print(", 0x00\t; Dummy 0!!\n");
    text.Print("\n");
    words += static_cast<uint32_t>((bytes.size() + 1) / 2);
}

void WriteLengthPrefixed(uint32_t& words, TextBuffer& text, std::span<const uint8_t> bytes) {
    WriteWordLine(words, text, "", static_cast<uint32_t>(bytes.size()));
    WriteByteLines(words, text, bytes);
}

std::string CommentText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += CommentCharacter(c);
    return out;
}

std::string CommentText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        out += CommentCharacter(static_cast<uint8_t>(c));
    return out;
}

} // namespace qor::portscribe

/*
 * Reads the fields left to right with one shared position and stores each as soon as it is read,
 * so a text that breaks off leaves the later fields alone: "9600,E" sets baud and parity and
 * answers 2.
 */
#include "platform/SerialSettings.h"

namespace qor {
namespace {

bool ReadUnsigned(std::string_view text, size_t& pos, unsigned& value) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    size_t start = pos;
    unsigned long long number = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        number = number * 10 + static_cast<unsigned>(text[pos] - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow however long the digits run.
        if (number > 0xFFFFFFFFull)
            return false;
        ++pos;
    }
    if (pos == start)
        return false;
    value = static_cast<unsigned>(number);
    return true;
}

bool ReadComma(std::string_view text, size_t& pos) {
    if (pos >= text.size() || text[pos] != ',')
        return false;
    ++pos;
    return true;
}

} // namespace

int ParseSerialSettings(std::string_view text, SerialSettings& settings) {
    size_t pos = 0;
    unsigned number = 0;
    if (!ReadUnsigned(text, pos, number))
        return 0;
    settings.baud = number;
    if (!ReadComma(text, pos) || pos >= text.size())
        return 1;
    settings.parity = text[pos++];
    if (!ReadComma(text, pos) || !ReadUnsigned(text, pos, number))
        return 2;
    settings.dataBits = number;
    if (!ReadComma(text, pos) || !ReadUnsigned(text, pos, number))
        return 3;
    settings.stopBits = number;
    // Text after the fourth number is ignored.
    return 4;
}

} // namespace qor

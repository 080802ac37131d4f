/*
 * Turns typed hexadecimal text into command bytes with a readable decoding, and lays out the log
 * of sent and received bytes. SetCommandText parses the field and passes the bytes to
 * DescribeCommand, whose result decides whether SendText gives a line. SendText and ReceivedText
 * share the column count, so a sent command starts on a fresh line.
 */
#include "debug/link/LinkTestModel.h"

#include "common/Numbers.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qor {

namespace {

struct KnownCommand {
    const char* name; // null: not known to the decoder
    size_t length;    // the whole command in bytes, opcode included
};

// Indexed by opcode, so the order matters: the null entry at 12 keeps WaitDspBk at 13.
constexpr std::array<KnownCommand, 21> Commands = {{
    {"RdIram", 3},   {"WrIram", 6},      {"RdXtMem", 5},    {"WrXtMem", 7}, {"RdIo", 2},      {"WrIo", 4},
    {"RDsp", 5},     {"SetDspBrk", 4},   {"WDsp", 8},       {"GO", 3},      {"GR", 2},        {"RdBlock", 7},
    {nullptr, 0},    {"WaitDspBk", 4},   {"RDspBkData", 4}, {"RdFuse", 2},  {"BlowEnter", 1}, {"BlowFuse", 3},
    {"BlowExit", 1}, {"RdIramBlock", 4}, {"RdIoBlock", 3},
}};

std::string Hex2(uint8_t byte, const char* format) {
    char text[8];
    std::snprintf(text, sizeof text, format, byte);
    return text;
}

} // namespace

bool DescribeCommand(const std::vector<uint8_t>& bytes, std::string& text) {
    text.clear();
    if (bytes.empty())
        return false;
    const uint8_t opcode = bytes[0];
    if (opcode >= Commands.size() || Commands[opcode].name == nullptr) {
        text = "Unrecognized command";
        return false;
    }
    const KnownCommand& command = Commands[opcode];
    text = command.name + Hex2(opcode, "[%02X]");
    for (size_t i = 1; i < command.length; ++i)
        text += i < bytes.size() ? Hex2(bytes[i], " %02X") : " ??";
    for (size_t i = command.length; i < bytes.size(); ++i)
        text += Hex2(bytes[i], " (%02X)");
    return bytes.size() == command.length;
}

std::string LinkTestModel::SetCommandText(std::string_view text) {
    text = text.substr(0, std::min(text.size(), MaxTextChars));
    bytes_.clear();
    described_.clear();
    valid_ = false;
    size_t i = 0;
    while (i < text.size()) {
        // The cast keeps characters above 127 from going negative and passing as blanks.
        if (static_cast<unsigned char>(text[i]) < '!') {
            ++i;
            continue;
        }
        uint32_t value = 0;
        size_t digits = 0;
        // Stopping once the value passes 0xFF keeps a long digit run from overflowing: "1FF" stops
        // at 511 and is refused, while "0004" gives 4.
        while (i < text.size() && HexDigitValue(text[i]) >= 0 && value <= 0xFF) {
            value = value * 16 + static_cast<uint32_t>(HexDigitValue(text[i]));
            ++i;
            ++digits;
        }
        const bool ended = i == text.size() || static_cast<unsigned char>(text[i]) < '!';
        if (digits == 0 || value > 0xFF || !ended) {
            // One bad token drops the whole command; valid_ is already false, so SendText refuses
            // it.
            bytes_.clear();
            return {};
        }
        bytes_.push_back(static_cast<uint8_t>(value));
    }
    valid_ = DescribeCommand(bytes_, described_);
    return described_;
}

bool LinkTestModel::Irreversible() const {
    // Looks at the opcode alone, so an incomplete command counts too.
    return !bytes_.empty() && bytes_[0] >= 16 && bytes_[0] <= 18;
}

bool LinkTestModel::SendText(std::string& logText) {
    logText.clear();
    if (!valid_)
        return false;
    // Ends a partly filled line of received bytes first.
    if (column_ != 0)
        logText = "\r\n";
    logText += "> " + described_ + "\r\n";
    column_ = 0;
    return true;
}

std::string LinkTestModel::ReceivedText(uint8_t byte) {
    std::string text = Hex2(byte, " %02X");
    if (++column_ == BytesPerLine) {
        text += "\r\n";
        column_ = 0;
    }
    return text;
}

} // namespace qor

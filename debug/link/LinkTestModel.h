// The "QOR Communication Test" window without its window: the command typed as hexadecimal
// bytes, decoded by the commands of the monitor protocol, the log line of a sent command and
// the received bytes, sixteen to a line. The window sends the parsed bytes as they are,
// bypassing the link's command framing, and drains the received bytes on a timer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The decoded text of a command's bytes ("RdIo[04] A8", "RdIo[04] ??", "RdIo[04] A8 (01)");
// true when exactly the command's length was given. No bytes give false and no text, an
// unknown opcode "Unrecognized command" and false.
bool DescribeCommand(const std::vector<uint8_t>& bytes, std::string& text);

class LinkTestModel {
public:
    // Of the command field; at most 500 bytes fit in it.
    static constexpr size_t MaxTextChars = 1000;
    static constexpr int BytesPerLine = 16;

    // The command field changed: parses it and gives what the decoded-command field shows
    // (empty when the text is not a list of bytes separated by blanks).
    std::string SetCommandText(std::string_view text);
    bool Valid() const { return valid_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // The command writes eFuses (opcodes 16 to 18), which cannot be undone: ask first.
    bool Irreversible() const;

    // Enter: the text to append to the log before the valid command's bytes are sent; false
    // (nothing to send) when the command is not valid.
    bool SendText(std::string& logText);
    // One received byte: the text to append to the log.
    std::string ReceivedText(uint8_t byte);

private:
    std::vector<uint8_t> bytes_;
    std::string described_;
    bool valid_ = false;
    int column_ = 0;
};

} // namespace qor

// Call tips with links, as the source view writes them: the byte 0x1E, a digit d, ':' and the
// link text up to the byte 0x1F make a link drawn in the text; with '>' in place of ':' the
// link goes to the right edge of the tip. A click on link d is reported at position
// EditorCallTipLinkBase + d; the arrows 0x01 and 0x02 report 1 and 2, as the stock control's.
// This splits a tip into what a popup draws, without any window system.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct CallTipPiece {
    enum class Kind { Text, Link, RightLink, UpArrow, DownArrow };
    Kind kind = Kind::Text;
    std::string text;       // the bytes shown
    int link = -1;          // the digit of a link
    std::size_t offset = 0; // where `text` starts in the tip, for the argument highlight
};

using CallTipLine = std::vector<CallTipPiece>;

std::vector<CallTipLine> ParseCallTip(std::string_view tip);

// The position a click on the piece reports; 0 for plain text.
int CallTipClickPosition(const CallTipPiece& piece);

} // namespace qor

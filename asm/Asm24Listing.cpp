// The Wyx listing lines: each line pass 2 composes, without its line marker, followed by the
// messages that the reporters attached to the source line as E items, which are listed once
// and then removed. Nothing is listed while the compression trial runs.
#include "asm/CAsm24.h"

#include "asm/WyxLineMarker.h"
#include "common/OperatorBytes.h"

namespace qor {

void CAsm24::ListLine(const std::string& text, int32_t address)
{
    (void)address;  // registered in the program's line table once the directory keeps modules
    if (trial_) return;
    listing_.Add(StripLineMarker(text));

    if (lineIndex_ < 0 || lineIndex_ >= static_cast<int32_t>(lines_.size())) return;
    std::string& line = lines_[static_cast<size_t>(lineIndex_)];
    // Each round removes one item, so the line's length bounds the rounds.
    for (size_t rounds = line.size(); rounds > 0; --rounds) {
        std::string message = GetMarkerItem(line, 'E');
        std::string rest = RemoveErrorItem(line);
        if (rest.empty()) break;
        DecodeLineText(message, DecodeOptionsAsm24(true));
        listing_.Add(message);
        line = std::move(rest);
    }
}

} // namespace qor

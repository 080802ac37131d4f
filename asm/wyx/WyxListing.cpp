// The Wyx side of the listing: what the shared writer needs to know of the marked line being
// listed, whose statement is listed without its line marker, and the messages that the
// reporters attached to the line as E items, which are listed once and then removed. Nothing
// is listed while the compression trial runs.
#include "asm/wyx/CAsm24.h"

#include "asm/wyx/WyxLineMarker.h"
#include "common/OperatorBytes.h"

namespace qor {

void CAsm24::ListLine(const std::string& composed, int32_t address) {
    if (trial_)
        return;
    const std::string text = StripLineMarker(composed);
    if (lineIndex_ < 0 || lineIndex_ >= static_cast<int32_t>(lines_.size())) {
        listing_.ListStatement(text, address, ListedSource{}, macroDebugLevel);
        return;
    }

    std::string& line = lines_[static_cast<size_t>(lineIndex_)];
    const std::string own = StripLineMarker(line);
    int lineNumber = -1;
    GetMarkerItem(line, 'S', &lineNumber);
    const bool generated = !GetMarkerItem(line, 'M').empty();
    const ListedSource source{
        .generated = generated,
        .directive = !GetMarkerItem(line, 'D').empty(),
        .conditional = !GetMarkerItem(line, 'I').empty(),
        .hasMessages = !GetMarkerItem(line, 'E').empty(),
        // Only an expansion line may join the line before it.
        .afterDirective =
            generated && lineIndex_ > 0 && !GetMarkerItem(lines_[static_cast<size_t>(lineIndex_ - 1)], 'D').empty(),
        .tableLine = lineNumber < 0 ? -1 : lineNumber - 1,
        .ownText = own,
    };
    listing_.ListStatement(text, address, source, macroDebugLevel);

    // Each round removes one item, so the line's length bounds the rounds.
    for (size_t rounds = line.size(); rounds > 0; --rounds) {
        const std::string message = GetMarkerItem(line, 'E');
        std::string rest = RemoveErrorItem(line);
        if (rest.empty())
            break;
        listing_.ListMessage(message, source.tableLine, DecodeOptionsAsm24(true));
        line = std::move(rest);
    }
}

} // namespace qor

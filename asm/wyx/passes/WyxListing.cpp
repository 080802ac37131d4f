// The Wyx side of the listing: what the shared writer needs to know of the marked line being
// listed, whose statement is listed without its line marker, and the messages that the
// reporters attached to the line as E items, which are listed once and then removed. Nothing
// is listed while the compression trial runs.
#include "asm/wyx/passes/WyxPass2.h"

#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "common/OperatorBytes.h"

namespace qor {

void WyxPass2::ListLine(const std::string& composed, int32_t address) {
    if (host_.trial)
        return;
    const std::string text = StripLineMarker(composed);
    WyxLineArray& array = host_.lines;
    const int32_t lineIndex = array.index;
    if (lineIndex < 0 || lineIndex >= static_cast<int32_t>(array.lines.size())) {
        listing_.ListStatement(text, address, ListedSource{}, host_.macroDebugLevel);
        return;
    }

    std::string& line = array.lines[static_cast<size_t>(lineIndex)];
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
            generated && lineIndex > 0 && !GetMarkerItem(array.lines[static_cast<size_t>(lineIndex - 1)], 'D').empty(),
        .tableLine = lineNumber < 0 ? -1 : lineNumber - 1,
        .ownText = own,
    };
    listing_.ListStatement(text, address, source, host_.macroDebugLevel);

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

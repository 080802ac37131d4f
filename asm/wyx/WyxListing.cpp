// The Wyx listing lines: each statement line that pass 2 composes, without its line marker,
// shaped for macro expansions and $NOLIST, followed by the messages that the reporters
// attached to the source line as E items, which are listed once and then removed. Every
// listed line is registered with its address in the program's module of the program symbol
// directory. Nothing is listed while the compression trial runs.
#include "asm/wyx/CAsm24.h"

#include "asm/ListingLineShape.h"
#include "asm/wyx/WyxLineMarker.h"
#include "common/OperatorBytes.h"

namespace qor {

void CAsm24::ListLine(const std::string& composed, int32_t address) {
    if (trial_)
        return;
    const int32_t count = static_cast<int32_t>(lines_.size());
    std::string* line = lineIndex_ >= 0 && lineIndex_ < count ? &lines_[static_cast<size_t>(lineIndex_)] : nullptr;
    const std::string own = line ? StripLineMarker(*line) : std::string();
    const bool generated = line && !GetMarkerItem(*line, 'M').empty();
    const bool directive = line && !GetMarkerItem(*line, 'D').empty();
    const bool conditional = line && !GetMarkerItem(*line, 'I').empty();
    const bool hasMessages = line && !GetMarkerItem(*line, 'E').empty();
    int lineNumber = -1;
    if (line)
        GetMarkerItem(*line, 'S', &lineNumber);
    const int32_t tableLine = lineNumber < 0 ? -1 : lineNumber - 1;
    const std::string text = StripLineMarker(composed);

    const auto listStatement = [&]() {
        // Expansion lines that only steered the expansion, and an ERROR statement of a macro
        // body (its message is listed instead).
        if (generated && !hasMessages && macroDebugLevel == 0 && SteersExpansion(own, conditional, text))
            return;
        if (listingOff_ && !hasMessages) {
            if (address != -1)
                module_.AddAddressLine(true, address, tableLine);
            return;
        }
        std::string listed = text;
        DropStatementMark(listed, directive, conditional);
        if (generated) {
            if (compactMacros_ && !hasMessages && macroDebugLevel == 0) {
                const CompactLine compact = CompactMacroLine(listed, WyxListingColumns);
                if (!compact.listed)
                    return;
                listed = compact.text;
                const bool afterDirective =
                    lineIndex_ > 0 && !GetMarkerItem(lines_[static_cast<size_t>(lineIndex_ - 1)], 'D').empty();
                if (compact.joinable && afterDirective && JoinInvocationLine(listing_, listed)) {
                    module_.SetLineAddress(tableLine, address);
                    return;
                }
            }
            if (listed == "\t\t\t\t" && macroDebugLevel == 0)
                return;
            listed.insert(0, 1, 'M');
        }
        listing_.Add(listed);
        if (!listed.starts_with(">"))
            module_.AddListedLine(true, tableLine, address);
    };
    listStatement();

    if (!line)
        return;
    // Each round removes one item, so the line's length bounds the rounds.
    for (size_t rounds = line->size(); rounds > 0; --rounds) {
        std::string message = GetMarkerItem(*line, 'E');
        std::string rest = RemoveErrorItem(*line);
        if (rest.empty())
            break;
        DecodeLineText(message, DecodeOptionsAsm24(true));
        listing_.Add(message);
        module_.AddListedLine(true, tableLine, -1);
        *line = std::move(rest);
    }
}

} // namespace qor

/*
 * Turns the text of a call tip into lines of drawable pieces and maps a click on a piece back to a
 * number. ParseCallTip scans once, collecting plain bytes into a run and flushing that run
 * whenever a control byte appears. CallTipClickPosition then needs only the kind and link digit
 * stored in the piece.
 */
#include "shell/editor/EditorControlCallTip.h"

#include "shell/editor/EditorControl.h"

namespace qor {

std::vector<CallTipLine> ParseCallTip(std::string_view tip) {
    // Starting with one line means an empty tip gives one empty line, and lines.back() is valid
    // throughout.
    std::vector<CallTipLine> lines(1);
    const auto addText = [&](std::size_t from, std::size_t to) {
        if (to > from)
            lines.back().push_back({CallTipPiece::Kind::Text, std::string(tip.substr(from, to - from)), -1, from});
    };
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < tip.size()) {
        const char c = tip[i];
        if (c == '\n') {
            addText(runStart, i);
            lines.emplace_back();
            runStart = ++i;
        } else if (c == '\x01' || c == '\x02') {
            addText(runStart, i);
            lines.back().push_back(
                {c == '\x01' ? CallTipPiece::Kind::UpArrow : CallTipPiece::Kind::DownArrow, {}, -1, i});
            runStart = ++i;
        } else if (c == '\x1E') {
            addText(runStart, i);
            const bool wellFormed = i + 2 < tip.size() && tip[i + 1] >= '0' && tip[i + 1] <= '9' &&
                                    (tip[i + 2] == ':' || tip[i + 2] == '>');
            if (!wellFormed) {
                // A stray link byte is not shown.
                runStart = ++i;
                continue;
            }
            const std::size_t textStart = i + 3;
            // A link with no closing byte runs to the end of the tip. With a closed link "abc"
            // opened at byte 0, textStart is 3, end is 6 and the scan resumes at 7.
            std::size_t end = tip.find('\x1F', textStart);
            if (end == std::string_view::npos)
                end = tip.size();
            lines.back().push_back({tip[i + 2] == ':' ? CallTipPiece::Kind::Link : CallTipPiece::Kind::RightLink,
                                    std::string(tip.substr(textStart, end - textStart)), tip[i + 1] - '0', textStart});
            i = end < tip.size() ? end + 1 : end;
            runStart = i;
        } else if (c == '\x1F') {
            addText(runStart, i);
            runStart = ++i;
        } else {
            ++i;
        }
    }
    addText(runStart, tip.size());
    return lines;
}

int CallTipClickPosition(const CallTipPiece& piece) {
    switch (piece.kind) {
    case CallTipPiece::Kind::Link:
    case CallTipPiece::Kind::RightLink:
        return EditorCallTipLinkBase + piece.link;
    case CallTipPiece::Kind::UpArrow:
        return 1;
    case CallTipPiece::Kind::DownArrow:
        return 2;
    case CallTipPiece::Kind::Text:
        break;
    }
    return 0;
}

} // namespace qor

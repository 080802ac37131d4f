// The Wyx listing lines: each statement line that pass 2 composes, without its line marker,
// shaped for macro expansions and $NOLIST, followed by the messages that the reporters
// attached to the source line as E items, which are listed once and then removed. Every
// listed line is registered with its address in the program's module of the program symbol
// directory. Nothing is listed while the compression trial runs.
#include "asm/wyx/CAsm24.h"

#include "asm/wyx/WyxLineMarker.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

size_t FindErrorKeyword(const std::string& text) {
    return AsciiUpperCopy(text).find("ERROR");
}

// The shortened form of an expanded line under $NOLIST MACRO (address 3 digits, word 6).
struct CompactLine {
    bool listed = true;
    bool joinable = false;
    std::string text;
};

CompactLine CompactMacroLine(const std::string& text) {
    const size_t n = text.size();
    if (n < 3)
        return {false, false, {}};
    if (text.starts_with("\t\t\t;"))
        return {true, false, text};
    if (text[0] == '\t') {
        if (text[1] == '\t' || (n > 8 && text[7] == '\t'))
            return {false, false, {}};
        return {true, false, text.substr(0, 5) + "\t"};
    }
    if (n < 5)
        return {false, false, {}};
    if (n > 5 && text[3] == '\t' && text[4] == '\t')
        return {true, false, text};
    if (text[4] == '\t')
        return {true, true, text.substr(0, 5)};
    if (n < 10)
        return {false, false, {}};
    return {true, true, text.substr(0, 10) + "\t"};
}

} // namespace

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
        if (generated && !hasMessages && macroDebugLevel == 0 && !own.empty()) {
            const char first = own[0];
            if (first == '%' || first == '$' || (first == ';' && conditional) || FindErrorKeyword(text) == 3)
                return;
        }
        if (listingOff_ && !hasMessages) {
            if (address != -1)
                module_.AddAddressLine(true, address, tableLine);
            return;
        }
        std::string listed = text;
        if (directive) {
            const size_t dollar = listed.find('$');
            if (dollar != std::string::npos)
                listed.erase(dollar, 1);
        } else if (conditional) {
            const size_t semicolon = listed.find(';');
            if (semicolon != std::string::npos)
                listed.erase(semicolon, 1);
        }
        if (generated) {
            if (compactMacros_ && !hasMessages && macroDebugLevel == 0) {
                const CompactLine compact = CompactMacroLine(listed);
                if (!compact.listed)
                    return;
                listed = compact.text;
                if (compact.joinable && !listing_.Empty()) {
                    // The first address of an expansion goes in front of its invocation line.
                    size_t previous = listing_.Count() - 1;
                    if (listing_[previous].starts_with("!") && previous > 0)
                        --previous;
                    const bool afterDirective =
                        lineIndex_ > 0 && !GetMarkerItem(lines_[static_cast<size_t>(lineIndex_ - 1)], 'D').empty();
                    if (afterDirective && listing_[previous].starts_with("\t\t")) {
                        listing_[previous] = "M" + listed + listing_[previous].substr(2);
                        module_.SetLineAddress(tableLine, address);
                        return;
                    }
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

// The Kyv listing lines: each statement line that pass 2 composes, followed by the diagnostics
// attached to its source line, which are listed once and then cleared.
#include "asm/CAsm16.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"

namespace qor {

void CAsm16::ListLine(const std::string& text, int32_t address)
{
    (void)address;  // registered in the module's line table once the directory keeps modules
    const int32_t count = static_cast<int32_t>(lines_.Count());
    AsmSourceLine* line = lineIndex_ >= 0 && lineIndex_ < count ? &lines_[static_cast<size_t>(lineIndex_)] : nullptr;

    std::string listed = text;
    if (line && line->directive) {
        const size_t dollar = listed.find('$');
        if (dollar != std::string::npos) listed.erase(dollar, 1);
    } else if (line && line->conditional) {
        const size_t semicolon = listed.find(';');
        if (semicolon != std::string::npos) listed.erase(semicolon, 1);
    }

    if (options.compilerOutput && line && !line->messages.empty()) {
        listed += "\t; ERROR: " + line->messages.front();
        diagnostics_.Add("!E " + ListingName(currentFileName_) + "(" + IntToString(listingCounter_ + 1) + "): " +
                         line->messages.front());
    }
    listing_.Add(listed);
    ++listingCounter_;

    if (!line) return;
    for (const std::string& message : line->messages) {
        std::string decoded = message;
        DecodeLineText(decoded, DecodeOptionsAsm16(true));
        listing_.Add(decoded);
        ++listingCounter_;
    }
    line->ClearMessages();
}

} // namespace qor

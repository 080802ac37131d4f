// The Kyv listing lines: each statement line that pass 2 composes, shaped for macro expansions
// and $NOLIST, followed by the diagnostics attached to its source line, which are listed once
// and then cleared. Every listed line is registered, with its code address, as the next line
// of the current module of the program symbol directory, so that listing line n is the
// directory's global line index n.
#include "asm/kyv/CAsm16.h"

#include "asm/ListingLineShape.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"

namespace qor {

void CAsm16::ResetListingState() {
    listingModuleName_.clear();
    listingModule_ = ProgramModuleRef{};
    listingOff_ = false;
    compactMacros_ = false;
}

void CAsm16::OpenListingModule(const std::string& fileName) {
    listingModuleName_ = fileName;
    listingModule_ = directory_.AddModule(fileName, listingCounter_, 0, keepCase_, false, "", -1, -1);
}

void CAsm16::ListLine(const std::string& text, int32_t address) {
    const int32_t count = static_cast<int32_t>(lines_.Count());
    AsmSourceLine* line = lineIndex_ >= 0 && lineIndex_ < count ? &lines_[static_cast<size_t>(lineIndex_)] : nullptr;
    const bool generated = line && line->generated;
    const bool hasMessages = line && line->HasMessages();
    const int32_t tableLine = line && line->fileLine != -1 ? line->fileLine - 1 : -1;
    const bool registering = !listingModuleName_.empty() && listingModule_;

    const auto listStatement = [&]() {
        // Expansion lines that only steered the expansion, and an ERROR statement of a macro
        // body (its message is listed instead).
        if (generated && !hasMessages && macroDebugLevel_ == 0 && SteersExpansion(line->text, line->conditional, text))
            return;
        if (listingOff_ && !hasMessages) {
            if (address != -1 && registering)
                listingModule_.AddAddressLine(true, address, tableLine);
            return;
        }

        std::string listed = text;
        if (line)
            DropStatementMark(listed, line->directive, line->conditional);

        if (generated) {
            if (compactMacros_ && !hasMessages && macroDebugLevel_ == 0) {
                const CompactLine compact = CompactMacroLine(listed, KyvListingColumns);
                if (!compact.listed)
                    return;
                listed = compact.text;
                const bool afterDirective = lineIndex_ > 0 && lines_[static_cast<size_t>(lineIndex_ - 1)].directive;
                if (compact.joinable && afterDirective && JoinInvocationLine(listing_, listed)) {
                    if (registering)
                        listingModule_.SetLineAddress(tableLine, address);
                    return;
                }
            }
            if (listed == "\t\t\t\t" && macroDebugLevel_ == 0)
                return;
            listed.insert(0, 1, 'M');
        }

        if (options.compilerOutput && hasMessages) {
            listed += "\t; ERROR: " + line->Messages().front();
            // Each error keeps its one diagnostic line, now named by the line listed here.
            const auto [first, last] = unlistedErrors_.equal_range(lineIndex_);
            for (auto it = first; it != last; ++it)
                diagnostics_[it->second.diagnostic] = "!E " + ListingName(currentFileName_) + "(" +
                                                      IntToString(listingCounter_ + 1) + "): " + it->second.message;
            unlistedErrors_.erase(first, last);
        }
        listing_.Add(listed);
        ++listingCounter_;
        if (registering && !listed.starts_with(">"))
            listingModule_.AddListedLine(true, tableLine, address);
    };
    listStatement();

    if (!line)
        return;
    for (const std::string& message : line->Messages()) {
        std::string decoded = message;
        DecodeLineText(decoded, DecodeOptionsAsm16(true));
        listing_.Add(decoded);
        ++listingCounter_;
        if (registering)
            listingModule_.AddListedLine(true, tableLine, -1);
    }
    line->ClearMessages();
}

} // namespace qor

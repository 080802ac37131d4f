// The Kyv listing lines: each statement line that pass 2 composes, shaped for macro expansions
// and $NOLIST, followed by the diagnostics attached to its source line, which are listed once
// and then cleared. Every listed line is registered, with its code address, as the next line
// of the current module of the program symbol directory, so that listing line n is the
// directory's global line index n.
#include "asm/kyv/CAsm16.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

// Where "ERROR" first occurs in the upper-cased text.
size_t FindErrorKeyword(const std::string& text) {
    return AsciiUpperCopy(text).find("ERROR");
}

// The shortened form of an expanded line under $NOLIST MACRO: nothing when the line is not
// listed; joinable when it is a location that may go in front of the invocation line.
struct CompactLine {
    bool listed = true;
    bool joinable = false;
    std::string text;
};

CompactLine CompactMacroLine(const std::string& text) {
    const size_t n = text.size();
    if (n < 2)
        return {false, false, {}};
    if (text.starts_with("\t\t;"))
        return {true, false, text};
    if (text[0] == '\t') {
        if (text[1] == '\t' || (n > 6 && text[5] == '\t'))
            return {false, false, {}};
        return {true, false, text.substr(0, 5) + "\t"};
    }
    if (n < 6)
        return {false, false, {}};
    if (n > 6 && text[4] == '\t' && text[5] == '\t')
        return {true, false, text};
    if (text[5] == '\t')
        return {true, true, text.substr(0, 6)};
    if (n < 9)
        return {false, false, {}};
    return {true, true, text.substr(0, 9) + "\t"};
}

} // namespace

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
        if (generated && !hasMessages && macroDebugLevel_ == 0 && !line->text.empty()) {
            const char first = line->text[0];
            if (first == '%' || first == '$' || (first == ';' && line->conditional) || FindErrorKeyword(text) == 3)
                return;
        }
        if (listingOff_ && !hasMessages) {
            if (address != -1 && registering)
                listingModule_.AddAddressLine(true, address, tableLine);
            return;
        }

        std::string listed = text;
        if (line && line->directive) {
            const size_t dollar = listed.find('$');
            if (dollar != std::string::npos)
                listed.erase(dollar, 1);
        } else if (line && line->conditional) {
            const size_t semicolon = listed.find(';');
            if (semicolon != std::string::npos)
                listed.erase(semicolon, 1);
        }

        if (generated) {
            if (compactMacros_ && !hasMessages && macroDebugLevel_ == 0) {
                const CompactLine compact = CompactMacroLine(listed);
                if (!compact.listed)
                    return;
                listed = compact.text;
                if (compact.joinable && !listing_.Empty()) {
                    // The first location of an expansion goes in front of its invocation line.
                    size_t previous = listing_.Count() - 1;
                    if (listing_[previous].starts_with("!") && previous > 0)
                        --previous;
                    const bool afterDirective = lineIndex_ > 0 && lines_[static_cast<size_t>(lineIndex_ - 1)].directive;
                    if (afterDirective && listing_[previous].starts_with("\t\t")) {
                        listing_[previous] = "M" + listed + listing_[previous].substr(2);
                        if (registering)
                            listingModule_.SetLineAddress(tableLine, address);
                        return;
                    }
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

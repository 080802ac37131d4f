// The Kyv listing lines: each statement line that pass 2 composes, shaped for macro expansions
// and $NOLIST, followed by the diagnostics attached to its source line, which are listed once
// and then cleared. Every listed line is registered, with its code address, as the next line
// of the current module of the program symbol directory, so that listing line n is the
// directory's global line index n.
#include "asm/kyv/KyvListing.h"

#include "asm/BuildEnvironment.h"
#include "asm/ListingLineShape.h"
#include "asm/kyv/CAsm16.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"

namespace qor {

void KyvListing::ResetState() {
    module_ = ProgramModuleRef{};
    off_ = false;
    compactMacros_ = false;
}

void KyvListing::Clear() {
    lines_.Reset();
    ResetState();
}

void KyvListing::OpenModule(const std::string& fileName) {
    // An empty name gives the empty module, which registers nothing.
    module_ = assembler_.Directory().AddModule(fileName, Count(), 0, assembler_.KeepsCase(), false, "", -1, -1);
}

std::string KyvListing::Name(std::string_view fileName) const {
    // The listing is named after the output path without its extension.
    return PathWithoutExtension(assembler_.Environment().OutputPathFor(fileName)) + ".lis";
}

void KyvListing::Add(std::string_view text, int32_t tableLine, int32_t address) {
    lines_.Add(text);
    if (!text.starts_with(">"))
        module_.AddListedLine(true, tableLine, address);
}

void KyvListing::ListLine(std::string_view text, int32_t address) {
    AsmSourcefile& lines = assembler_.ExpandedLines();
    const int32_t lineIndex = assembler_.LineIndex();
    const int32_t count = static_cast<int32_t>(lines.Count());
    AsmSourceLine* line = lineIndex >= 0 && lineIndex < count ? &lines[static_cast<size_t>(lineIndex)] : nullptr;
    const bool generated = line && line->generated;
    const bool hasMessages = line && line->HasMessages();
    const int32_t tableLine = line && line->fileLine != -1 ? line->fileLine - 1 : -1;
    const int32_t debugLevel = assembler_.MacroDebugLevel();

    const auto listStatement = [&]() {
        // Expansion lines that only steered the expansion, and an ERROR statement of a macro
        // body (its message is listed instead).
        if (generated && !hasMessages && debugLevel == 0 && SteersExpansion(line->text, line->conditional, text))
            return;
        if (off_ && !hasMessages) {
            if (address != -1)
                module_.AddAddressLine(true, address, tableLine);
            return;
        }

        std::string& listed = composed_;
        listed.assign(text);
        if (line)
            DropStatementMark(listed, line->directive, line->conditional);

        if (generated) {
            if (compactMacros_ && !hasMessages && debugLevel == 0) {
                const CompactLine compact = CompactMacroLine(listed, KyvListingColumns);
                if (!compact.listed)
                    return;
                listed = compact.text;
                const bool afterDirective = lineIndex > 0 && lines[static_cast<size_t>(lineIndex - 1)].directive;
                if (compact.joinable && afterDirective && JoinInvocationLine(lines_, listed)) {
                    module_.SetLineAddress(tableLine, address);
                    return;
                }
            }
            if (listed == "\t\t\t\t" && debugLevel == 0)
                return;
            listed.insert(0, 1, 'M');
        }

        if (assembler_.options.compilerOutput && hasMessages) {
            listed += "\t; ERROR: ";
            listed += line->Messages().front();
            assembler_.NameUnlistedErrors(lineIndex, Count() + 1);
        }
        Add(listed, tableLine, address);
    };
    listStatement();

    if (!line)
        return;
    for (const std::string& message : line->Messages()) {
        composed_.assign(message);
        DecodeLineText(composed_, DecodeOptionsAsm16(true));
        lines_.Add(composed_);
        module_.AddListedLine(true, tableLine, -1);
    }
    line->ClearMessages();
}

} // namespace qor

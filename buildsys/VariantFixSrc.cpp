// Program builds: each variant is decided with the build's symbols and its line becomes the
// assembler's conditional directive with the value 1 or 0, the line as written kept behind a ';'.
#include "buildsys/CVariant.h"

#include "buildsys/BuildHost.h"
#include "common/ChipClasses.h"
#include "common/TextHelpers.h"

namespace qor {

// Rewrites the lines in place, one for one, so line numbers stay as the user knows them. An error
// sets the result to false but the scan goes on, so one call reports the problems of the whole
// source. currentLine_ is moved to each directive before anything is reported about it.
bool CVariant::FixSrc(const std::string& fileName, std::vector<std::string>& lines, BuildLog* messageTarget) {
    fileName_ = fileName;
    lines_ = &lines;
    messageTarget_ = messageTarget;
    currentLine_ = -1;
    selectedChip_ = nullptr;
    hadVariants_ = false;
    if (host_.Configuration().Values().LibraryMode != 0) {
        ReportError("Internal error, wrong FixSrc call");
        return false;
    }
    bool result = true;
    BlockState block;
    std::string asWritten;
    for (size_t i = 0; i < lines.size(); ++i) {
        switch (ClassifyVariantLine(lines[i], asWritten)) {
        case VariantDirective::Variant:
            currentLine_ = static_cast<int>(i);
            hadVariants_ = true;
            if (block.endSeen) {
                ReportError("$VARIANT after $ENDVARIANT");
                result = false;
            }
            if (block.defaultSeen) {
                ReportError("$VARIANT after $VARIANT <default>");
                result = false;
            }
            // The count is raised only after the call, so the first variant of a block opens with
            // $IF and the later ones continue the same chain.
            ProcessVariantLine(i, block.variantsInBlock == 0, block, result);
            ++block.variantsInBlock;
            block.open = true;
            break;
        case VariantDirective::EndVariant:
            currentLine_ = static_cast<int>(i);
            if (block.open) {
                lines[i] = "$ENDIF\t;" + asWritten;
            } else {
                ReportWarning("$ENDVARIANT without matching $VARIANT");
                // There is no $IF for this line to close, so it becomes a comment; an $ENDIF here
                // would be unbalanced.
                lines[i] = ";!W " + asWritten;
            }
            block.open = false;
            // Stays set to the end of the source, unlike open: a $VARIANT found later is an error,
            // which allows one block per source.
            block.endSeen = true;
            block.variantsInBlock = 0;
            break;
        default:
            break;
        }
    }
    if (block.open) {
        if (!block.trueFound) {
            ReportError("No $VARIANT produced a TRUE result");
            result = false;
        }
        ReportError("Missing $ENDVARIANT");
        return false;
    }
    return result;
}

void CVariant::ProcessVariantLine(size_t index, bool first, BlockState& block, bool& result) {
    std::string& line = (*lines_)[index];
    std::string asWritten;
    // The original text has to be taken before the line is overwritten, since every rewritten form
    // carries it at its end.
    ClassifyVariantLine(line, asWritten);
    const VariantLine parsed = ParseVariantLine(line);
    const bool genericChip = StrEqualNoCase(parsed.chip, "QOR_GENERIC");
    const CpuClass* chip = genericChip ? &CpuClass::Generic() : LookupChipModel(parsed.chip);
    if (!chip) {
        ReportError(parsed.chip + ": Cannot find target profile");
        // The unknown chip still gets a branch, with the value 0, so that the chain up to $ENDIF
        // stays whole.
        line = (first ? "$IF\t0\t;" : "$ELSIF\t0\t;") + asWritten;
        result = false;
        return;
    }
    bool chosen = false;
    if (StrEqualNoCase(parsed.condition, "<default>")) {
        if (!genericChip)
            ReportWarning("Using QOR_GENERIC CPU for <default> $variant");
        chip = &CpuClass::Generic();
        block.defaultSeen = true;
        // A default standing alone becomes a true $IF; after other variants it is the $ELSE of
        // their chain.
        line = (first ? "$IF\t1\t;" : "$ELSE\t\t;") + asWritten;
        chosen = true;
    } else {
        int32_t value = 0;
        if (!EvaluateBuildExpression(parsed.condition, value)) {
            ReportError(parsed.condition + ": Cannot evaluate expression");
            result = false;
            // Left as it was the line would reach the assembler as an unknown directive.
            line = ";!E " + asWritten;
            return;
        }
        // A failed check makes the whole call fail, yet the line is still converted below.
        if (!CheckVariantExpression(parsed.chip, parsed.condition))
            result = false;
        // The value is reduced to 1 or 0: a second variant whose condition gives 5 becomes $ELSIF
        // with 1.
        line = std::string(first ? "$IF\t" : "$ELSIF\t") + (value != 0 ? "1" : "0") + "\t;" + asWritten;
        if (value != 0) {
            if (block.trueFound)
                ReportWarning("More than one $variant produces a TRUE result");
            chosen = true;
        }
    }
    // The first true variant fixes the chip, as the chain assembles its first true branch. A later
    // true one, or a default after it, leaves selectedChip_ alone.
    if (chosen && !block.trueFound) {
        block.trueFound = true;
        selectedChip_ = chip;
    }
}

} // namespace qor

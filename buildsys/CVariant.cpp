// The variant processor's reports, the parsing of "$VARIANT" lines, the chip look-up and the
// check that a condition can hold on its variant's chip.
#include "buildsys/CVariant.h"

#include "buildsys/BuildHost.h"
#include "buildsys/BuildLog.h"
#include "common/ChipClasses.h"
#include "common/MacroIdentifier.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "tools/docs/CommentDocIf.h"

namespace qor {

namespace {

// The size test comes first so that a line shorter than the prefix, such as "$VAR", is no match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && StrEqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

// The marker must be the very first character; a line with a blank before it is None. `asWritten`
// is filled for every line starting with '$' or '#', even when the result is None, and left alone
// for other lines.
VariantDirective ClassifyVariantLine(std::string_view line, std::string& asWritten) {
    if (line.empty() || (line[0] != '$' && line[0] != '#'))
        return VariantDirective::None;
    // Both markers become '$', so one set of comparisons serves: "#variant X" turns into "$variant
    // X" and is a Variant. The rest keeps its spelling.
    asWritten = "$";
    asWritten += line.substr(1);
    if (StartsWithNoCase(asWritten, "$VARIANT"))
        return VariantDirective::Variant;
    if (StartsWithNoCase(asWritten, "$ENDVARIANT"))
        return VariantDirective::EndVariant;
    if (StartsWithNoCase(asWritten, "$NOLIB"))
        return VariantDirective::NoLib;
    return VariantDirective::None;
}

TargetProfile ChipTargetProfile(const CpuClass& chip) {
    TargetProfile profile;
    profile.SetChip(chip);
    return profile;
}

CVariant::CVariant(BuildHost& host, BuildLog* messageTarget, std::vector<std::string> userDefinitions)
    : host_(host), messageTarget_(messageTarget), userDefinitions_(std::move(userDefinitions)) {}

CVariant::~CVariant() = default;

void CVariant::ReportError(const std::string& message, int line) {
    Report("!E", message, line);
}

void CVariant::ReportWarning(const std::string& message, int line) {
    Report("!W", message, line);
}

void CVariant::Report(const char* kind, const std::string& message, int line) {
    // Without a message target the variant works silently, and the caller learns of an error only
    // from the return values.
    if (!messageTarget_)
        return;
    // A negative line stands for the line being processed. If that is negative too, or there is no
    // text, the message goes out without a file and line.
    if (line < 0)
        line = currentLine_;
    if (line < 0 || !lines_ || lines_->empty()) {
        messageTarget_->AppendBuildLine(std::string(kind) + " VARIANT: " + message);
        return;
    }
    // Line indexes count from 0 and the message from 1. With 10 lines, index 10 is cut to 9 and
    // shown as "(10)", so a report made past the end still names an existing line.
    const int last = static_cast<int>(lines_->size()) - 1;
    if (line > last)
        line = last;
    const std::string file = PathMakeRelative(fileName_, host_.Configuration().ProjectFolder());
    messageTarget_->AppendBuildLine(std::string(kind) + " " + file + "(" + std::to_string(line + 1) +
                                    ") VARIANT: " + message);
}

// "$VARIANT AB12 , X == 1 ; note" gives the chip "AB12" and the condition "X == 1". Without a
// blank after the directive both stay empty; without a comma only the chip is set.
CVariant::VariantLine CVariant::ParseVariantLine(std::string_view line) {
    std::string text;
    // Tabs become blanks and runs of blanks shrink to one, so the first blank found below ends the
    // directive and the chip's name follows directly.
    for (char c : line) {
        if (c == '\t')
            c = ' ';
        if (c == ' ' && !text.empty() && text.back() == ' ')
            continue;
        text += c;
    }
    VariantLine parsed;
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return parsed;
    std::string rest = text.substr(blank + 1);
    // The comment is cut off before the comma is looked for, so a comma inside it cannot start a
    // condition.
    rest = rest.substr(0, rest.find(';'));
    const size_t comma = rest.find(',');
    if (comma == std::string::npos) {
        parsed.chip = rest;
        return parsed;
    }
    // A blank before the comma is no part of the chip's name.
    parsed.chip = rest.substr(0, comma);
    while (!parsed.chip.empty() && parsed.chip.back() == ' ')
        parsed.chip.pop_back();
    // Only the first comma separates; later ones belong to the condition.
    std::string condition = rest.substr(comma + 1);
    const size_t first = condition.find_first_not_of(' ');
    if (first != std::string::npos)
        parsed.condition = condition.substr(first, condition.find_last_not_of(' ') - first + 1);
    return parsed;
}

bool CVariant::EvaluateBuildExpression(std::string_view text, int32_t& value, const BuildDefines* table) {
    // The qualification is needed: inside the class the plain name would find this method, not the
    // namespace's function. A null table means the host's current build symbols.
    return qor::EvaluateBuildExpression(text, value, table ? *table : host_.Defines(),
                                        [this](const std::string& message) { ReportError(message); });
}

bool CVariant::CheckVariantExpression(const std::string& chip, const std::string& condition) {
    const CpuClass* row = LookupChipModel(chip);
    // An unknown chip fails without a message added here, unlike a condition that does not hold.
    if (!row)
        return false;
    // A table of its own describes the variant's chip, so the host's symbols, which belong to the
    // active configuration, neither change nor take part.
    BuildDefines table;
    table.DefineFlag(MakeMacroIdentifier(row->name + " INTRAM"));
    table.DefineText("_TARGET_IC", HexString4(static_cast<uint32_t>(row->chipId)));
    // Only the low 16 bits count: flags of 0x12345 are defined as 0x2345.
    table.DefineNumber("_TARGET_FLAGS", row->flags & 0xFFFF);
    table.DefineNumber("_QORLAN_VERSION", host_.IdeVersionBcd());
    // A version word of 0 leaves the symbol undefined instead of defining it as 0.
    if (const uint16_t word = AppVersionWord(host_.Configuration().Values().FirmwareVersion); word != 0)
        table.DefineNumber("_QORLAN_APP_VERSION_INT", word);
    for (const std::string& definition : userDefinitions_) {
        // The first '=' splits, so "A=B=1" defines A as "B=1", while "A" alone becomes a flag.
        const size_t equals = definition.find('=');
        if (equals == std::string::npos)
            table.DefineFlag(definition);
        else
            table.DefineText(definition.substr(0, equals), definition.substr(equals + 1));
    }
    int32_t value = 0;
    // A condition that cannot be evaluated is treated like one that yields 0, and any other value
    // passes. The evaluator's own complaint also goes through ReportError, so one bad condition
    // can give two messages.
    if (!EvaluateBuildExpression(condition, value, &table) || value == 0) {
        ReportError("Expression is always FALSE with target= '" + chip + "', expr= '" + condition + "'");
        return false;
    }
    return true;
}

} // namespace qor

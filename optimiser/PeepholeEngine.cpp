// The peephole engine: a compiled rule matched at one line position of the current function and
// its replacement written in place, a table of rules tried at one position, and the sweeps of the
// tables that the load and write phases run.
#include "optimiser/COptim.h"

#include "optimiser/Opcodes.h"
#include "optimiser/PatternField.h"
#include "optimiser/PeepholeRules.h"

namespace qor {

namespace {

enum RuleTableNumber { T0, T1, T2, T3, T4, T5, T6, T7, T8 };

std::string_view Field(const LineFields& fields, size_t f) {
    switch (f) {
    case 0:
        return fields.label;
    case 1:
        return fields.mnemonic;
    case 2:
        return fields.operand1;
    case 3:
        return fields.operand2;
    default:
        return fields.operand3;
    }
}

// The text a replacement field stands for: a variable's binding, or the literal itself.
std::string FieldValue(const CompiledRule& rule, uint8_t index, const PatternBindings& bindings) {
    const std::optional<std::string>& bound = bindings[index];
    return bound ? *bound : std::string(rule.texts[index]);
}

std::string ComposeLine(const CompiledRule& rule, const RuleRecord& record, const PatternBindings& bindings) {
    if (record.fields[0] != 0)
        return FieldValue(rule, record.fields[0], bindings);
    const std::string mnemonic = FieldValue(rule, record.fields[1], bindings);
    const std::string operand1 = FieldValue(rule, record.fields[2], bindings);
    const std::string operand2 = FieldValue(rule, record.fields[3], bindings);
    const std::string operand3 = FieldValue(rule, record.fields[4], bindings);
    std::string text = " " + mnemonic;
    if (!operand1.empty())
        text += " " + operand1;
    if (!operand2.empty())
        text += "," + operand2;
    // A third operand after a pair or BP is a displacement: "DR7+4" rather than "DR7,4".
    if (!operand3.empty())
        text += (operand2.starts_with("DR") || operand2.starts_with("BP") ? "+" : ",") + operand3;
    return text;
}

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

bool COptim::ApplyRule(int& position, const CompiledRule& rule) {
    ++patternAttempts;
    std::vector<Line>& lines = current->lines;
    const int findCount = static_cast<int>(rule.find.size());
    const int replaceCount = static_cast<int>(rule.replace.size());
    if (position < 0 || position + findCount > static_cast<int>(lines.size()))
        return false;
    PatternBindings& bindings = *patternBindings_;
    for (size_t t = 0; t < rule.texts.size(); ++t)
        bindings[t].reset();
    for (int k = 0; k < findCount; ++k) {
        const LineFields& fields = lines[static_cast<size_t>(position + k)].parsed;
        const RuleRecord& record = rule.find[static_cast<size_t>(k)];
        for (size_t f = 0; f < record.fields.size(); ++f) {
            const uint8_t index = record.fields[f];
            if (!MatchPatternField(Field(fields, f), index, rule.texts[index], bindings))
                return false;
        }
    }
    const std::string uniqueName = "XL" + std::to_string(patternAttempts);
    if (replaceCount > findCount) {
        // The new lines are copies of the last matched line, so they carry its source position.
        const size_t last = static_cast<size_t>(position + findCount - 1);
        for (int n = findCount; n < replaceCount; ++n) {
            Line copy = lines[last];
            if (copy.label)
                ++copy.label->referenceCount;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), std::move(copy));
        }
    }
    if (rule.hasNewLabel)
        for (const RuleRecord& record : rule.replace)
            for (uint8_t index : record.fields)
                if (rule.texts[index].starts_with('#') && !bindings[index]) {
                    const std::string_view name = rule.texts[index];
                    const size_t colon = name.find(':');
                    bindings[index] =
                        NewLabel(colon == std::string_view::npos ? std::string() : std::string(name.substr(colon + 1)));
                }
    for (int j = 0; j < replaceCount; ++j) {
        const RuleRecord& record = rule.replace[static_cast<size_t>(j)];
        Line& line = lines[static_cast<size_t>(position + j)];
        line.text = ComposeLine(rule, record, bindings);
        ReplaceAll(line.text, "$XL", uniqueName);
        line.isProtected = record.isProtected != 0;
        ParseLine(line);
        if (line.opcode == OpLCALL && line.operand1.starts_with('_'))
            AddReference(line.operand1);
    }
    for (int k = replaceCount; k < findCount; ++k)
        EmptyLine(lines[static_cast<size_t>(position + k)]);
    current->modified = true;
    position += std::max(findCount, replaceCount) - 1;
    return true;
}

bool COptim::ApplyRuleTable(int& position, const RuleTable& table) {
    const std::vector<CompiledRule>& rules = table.Rules();
    bool matched = false;
    for (size_t r = 0; r < rules.size(); ++r) {
        if (!ApplyRule(position, rules[r]))
            continue;
        if (r != 0)
            return true;
        matched = true;
    }
    return matched;
}

void COptim::SweepRuleTable(const RuleTable& table) {
    if (table.TakeFaultReport())
        for (const std::string& fault : table.Faults())
            ReportError(0, "peephole rule table " + table.Name() + ", " + fault);
    for (int position = 0; position < static_cast<int>(current->lines.size()); ++position)
        ApplyRuleTable(position, table);
}

void COptim::ApplyLoadTables() {
    SweepRuleTable(PeepholeTable(T0));
    Compact();
    SweepRuleTable(PeepholeTable(T1));
    for (int index = 0; index < static_cast<int>(current->lines.size()); ++index)
        if (current->lines[static_cast<size_t>(index)].opcode == OpJZBUG)
            ResolveLessOrEqual(index);
    Compact();
}

void COptim::ApplyCxxxTable() {
    SweepRuleTable(PeepholeTable(T2));
    Compact();
    LockRegisterPairs();
}

void COptim::PatternMatch() {
    SweepRuleTable(PeepholeTable(T4));
    RemoveUnusedLabels();
    Compact();
    if (isCxxx)
        SweepRuleTable(PeepholeTable(T3));
    SweepRuleTable(PeepholeTable(T5));
    Compact();
}

void COptim::ApplyLateTables(int stage) {
    if (stage != 0) {
        SweepRuleTable(PeepholeTable(T6));
        Compact();
    }
    if (isCxxx) {
        SweepRuleTable(PeepholeTable(T8));
        FuseRegisterPairs();
        Compact();
    } else if (options.emulateLxs) {
        SweepRuleTable(PeepholeTable(T7));
        Compact();
    }
}

} // namespace qor

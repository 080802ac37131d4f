// The peephole engine: a compiled rule matched at one line position of a function and its
// replacement written in place, a table of rules tried at one position, and the sweeps of the
// tables that the load and write phases run.
#include "optimiser/PeepholeEngine.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/PeepholeRules.h"
#include "optimiser/RegisterPairFusion.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qor {

namespace {

enum RuleTableNumber { T0, T1, T2, T3, T4, T5, T6, T7, T8 };

std::string_view Field(const Line& line, size_t f) {
    return line.Field(static_cast<LineField>(f));
}

// Fields are a few characters long: a loop compares them faster than a call would.
bool SameText(std::string_view text, std::string_view literal) {
    if (text.size() != literal.size())
        return false;
    for (size_t c = 0; c < literal.size(); ++c)
        if (text[c] != literal[c])
            return false;
    return true;
}

// Most rules fail on a literal field (the mnemonic above all) at most places: those fields bind
// nothing, so they are compared before any binding is cleared or made. keys: those of the lines
// from position on.
bool LiteralsMatch(const std::vector<Line>& lines, int position, const CompiledRule& rule, const LineKey* keys) {
    for (size_t k = 0; k < rule.findKeys.size(); ++k) {
        const CompiledRule::FindKey wanted = rule.findKeys[k];
        if ((wanted.mnemonic >= 0 && wanted.mnemonic != keys[k].mnemonic) || (wanted.empty & keys[k].filled) != 0)
            return false;
    }
    for (const CompiledRule::FieldCheck& check : rule.literalFields)
        if (!SameText(Field(lines[static_cast<size_t>(position) + check.line], check.field), rule.texts[check.text]))
            return false;
    return true;
}

LineKey KeyOf(const Line& line) {
    const std::string_view mnemonic = line.ParsedMnemonic();
    // The opcode is the number whenever the mnemonic is still its text; only other lines are
    // looked up.
    const int16_t number = line.opcode > 0 && SameText(mnemonic, OpcodeMnemonic(line.opcode))
                               ? static_cast<int16_t>(line.opcode)
                               : MnemonicNumber(mnemonic);
    uint8_t filled = 0;
    for (size_t f = 0; f < LineFieldCount; ++f)
        if (line.fieldSpans[f].length != 0)
            filled = static_cast<uint8_t>(filled | (1U << f));
    return {number, filled};
}

uint64_t PairKeyAt(const std::vector<LineKey>& keys, size_t i) {
    return PairKey(keys[i], i + 1 < keys.size() ? keys[i + 1] : LineKey{});
}

void KeyLines(const std::vector<Line>& lines, std::vector<LineKey>& keys, std::vector<uint64_t>& pairs) {
    const size_t count = lines.size();
    keys.resize(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = KeyOf(lines[i]);
    pairs.resize(count);
    for (size_t i = 0; i < count; ++i)
        pairs[i] = PairKey(keys[i], i + 1 < count ? keys[i + 1] : LineKey{});
}

// After a match that rewrote the lines first..last: their keys and the pair keys that read them.
// A match that inserted lines moved every key behind them, so all are keyed again; keying all
// after every match would make a large function's sweep quadratic.
void KeyRewrittenLines(const std::vector<Line>& lines, size_t sizeBefore, int first, int last,
                       std::vector<LineKey>& keys, std::vector<uint64_t>& pairs) {
    if (lines.size() != sizeBefore || keys.size() != lines.size()) {
        KeyLines(lines, keys, pairs);
        return;
    }
    const size_t from = static_cast<size_t>(std::max(first, 0));
    const size_t to = std::min(static_cast<size_t>(std::max(last, 0)) + 1, lines.size());
    for (size_t i = from; i < to; ++i)
        keys[i] = KeyOf(lines[i]);
    for (size_t i = from > 0 ? from - 1 : 0; i < to; ++i)
        pairs[i] = PairKeyAt(keys, i);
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

// A rule whose variables bound a byte register where a produced instruction takes only whole
// registers (a counter in R4L and DJNZ) does not apply: the assembler would refuse the line.
bool ProducesValidOperands(const CompiledRule& rule, const PatternBindings& bindings) {
    for (const RuleRecord& record : rule.replace) {
        if (record.fields[0] != 0)
            continue;
        const int opcode = LookupOpcode(FieldValue(rule, record.fields[1], bindings));
        if (!TakesOperands(opcode, FieldValue(rule, record.fields[2], bindings),
                           FieldValue(rule, record.fields[3], bindings)))
            return false;
    }
    return true;
}

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

namespace {

// The lines from position on are enough for the rule and hold its literal fields.
inline bool CouldMatch(const std::vector<Line>& lines, int position, const CompiledRule& rule,
                       const std::vector<LineKey>& keys) {
    return position >= 0 && static_cast<size_t>(position) + rule.find.size() <= lines.size() &&
           LiteralsMatch(lines, position, rule, keys.data() + position);
}

// The rest of a match once CouldMatch holds: the variables bound, the replacement written.
bool ApplyLiteralMatch(Function& function, PassContext& context, PeepholeState& state, int& position,
                       const CompiledRule& rule) {
    std::vector<Line>& lines = function.lines;
    const int findCount = static_cast<int>(rule.find.size());
    const int replaceCount = static_cast<int>(rule.replace.size());
    PatternBindings& bindings = state.bindings;
    for (size_t t = 0; t < rule.texts.size(); ++t)
        bindings[t].reset();
    for (int k = 0; k < findCount; ++k) {
        const Line& fields = lines[static_cast<size_t>(position + k)];
        const RuleRecord& record = rule.find[static_cast<size_t>(k)];
        for (size_t f = 0; f < record.fields.size(); ++f) {
            const uint8_t index = record.fields[f];
            if (!MatchPatternField(Field(fields, f), index, rule.texts[index], bindings))
                return false;
        }
    }
    if (!ProducesValidOperands(rule, bindings))
        return false;
    const std::string uniqueName = "XL" + std::to_string(state.attempts);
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
                    bindings[index] = context.NewLabel(
                        colon == std::string_view::npos ? std::string() : std::string(name.substr(colon + 1)));
                }
    for (int j = 0; j < replaceCount; ++j) {
        const RuleRecord& record = rule.replace[static_cast<size_t>(j)];
        Line& line = lines[static_cast<size_t>(position + j)];
        line.text = ComposeLine(rule, record, bindings);
        ReplaceAll(line.text, "$XL", uniqueName);
        line.isProtected = record.isProtected != 0;
        context.ParseLine(line);
        if (line.opcode == OpLCALL && line.operand1.starts_with('_'))
            context.AddReference(line.operand1);
    }
    for (int k = replaceCount; k < findCount; ++k)
        context.EmptyLine(lines[static_cast<size_t>(position + k)]);
    function.modified = true;
    position += std::max(findCount, replaceCount) - 1;
    return true;
}

// ApplyRule with the keys of the function's lines at hand.
bool ApplyKeyedRule(Function& function, PassContext& context, PeepholeState& state, int& position,
                    const CompiledRule& rule, const std::vector<LineKey>& keys) {
    ++state.attempts;
    return CouldMatch(function.lines, position, rule, keys) &&
           ApplyLiteralMatch(function, context, state, position, rule);
}

// ApplyRuleTable on the keys of the function's lines, keyed again after a match.
bool ApplyKeyedTable(Function& function, PassContext& context, PeepholeState& state, int& position,
                     const RuleTable& table, std::vector<LineKey>& keys) {
    const std::vector<CompiledRule>& rules = table.Rules();
    if (position < 0 || static_cast<size_t>(position) >= function.lines.size()) {
        state.attempts += static_cast<int>(rules.size());
        return false;
    }
    // Only the rules that can match the line's mnemonic are tried; the others still count as
    // attempts, since the attempt count names the labels a replacement makes.
    const std::vector<uint32_t>& candidates = table.RulesFor(
        keys[static_cast<size_t>(position)].mnemonic, function.lines[static_cast<size_t>(position)].ParsedMnemonic());
    const uint64_t pair = state.pairKeys[static_cast<size_t>(position)];
    size_t counted = 0;
    for (const uint32_t r : candidates) {
        state.attempts += static_cast<int>(r - counted);
        counted = r + 1;
        // Most candidates fail on the keys of their first two lines.
        if (((pair ^ rules[r].pairWant) & rules[r].pairMask) != 0) {
            ++state.attempts;
            continue;
        }
        const int first = position;
        const size_t sizeBefore = function.lines.size();
        if (!ApplyKeyedRule(function, context, state, position, rules[r], keys))
            continue;
        KeyRewrittenLines(function.lines, sizeBefore, first, position, keys, state.pairKeys);
        if (r != 0)
            return true;
        // The first rule rewrote the lines: the rest are tried one by one on what it wrote.
        for (size_t next = 1; next < rules.size(); ++next) {
            const int again = position;
            const size_t sizeAgain = function.lines.size();
            if (ApplyKeyedRule(function, context, state, position, rules[next], keys)) {
                KeyRewrittenLines(function.lines, sizeAgain, again, position, keys, state.pairKeys);
                break;
            }
        }
        return true;
    }
    state.attempts += static_cast<int>(rules.size() - counted);
    return false;
}

} // namespace

bool ApplyRule(Function& function, PassContext& context, PeepholeState& state, int& position,
               const CompiledRule& rule) {
    KeyLines(function.lines, state.lineKeys, state.pairKeys);
    return ApplyKeyedRule(function, context, state, position, rule, state.lineKeys);
}

bool ApplyRuleTable(Function& function, PassContext& context, PeepholeState& state, int& position,
                    const RuleTable& table) {
    KeyLines(function.lines, state.lineKeys, state.pairKeys);
    return ApplyKeyedTable(function, context, state, position, table, state.lineKeys);
}

namespace {

// The sweep; keyed: the state's keys are those of the lines as they stand (a sweep leaves them so,
// and only a Compact that dropped lines since spoils them).
void Sweep(Function& function, PassContext& context, PeepholeState& state, const RuleTable& table, bool keyed) {
    if (table.TakeFaultReport())
        for (const std::string& fault : table.Faults())
            context.ReportError(0, "peephole rule table " + table.Name() + ", " + fault);
    std::vector<LineKey>& keys = state.lineKeys;
    if (!keyed || keys.size() != function.lines.size())
        KeyLines(function.lines, keys, state.pairKeys);
    const std::vector<CompiledRule>& rules = table.Rules();
    for (int position = 0; position < static_cast<int>(function.lines.size()); ++position) {
        // At most lines no candidate passes its key test: the table's attempts are counted here,
        // without the call.
        const auto at = static_cast<size_t>(position);
        const uint64_t pair = state.pairKeys[at];
        const std::vector<uint32_t>& candidates =
            table.RulesFor(keys[at].mnemonic, function.lines[at].ParsedMnemonic());
        if (std::ranges::none_of(candidates,
                                 [&](uint32_t r) { return ((pair ^ rules[r].pairWant) & rules[r].pairMask) == 0; })) {
            state.attempts += static_cast<int>(rules.size());
            continue;
        }
        ApplyKeyedTable(function, context, state, position, table, keys);
    }
}

} // namespace

void SweepRuleTable(Function& function, PassContext& context, PeepholeState& state, const RuleTable& table) {
    Sweep(function, context, state, table, false);
}

void ApplyLoadTables(Function& function, PassContext& context, PeepholeState& state) {
    Sweep(function, context, state, PeepholeTable(T0), false);
    const bool keyed = !context.Compact();
    Sweep(function, context, state, PeepholeTable(T1), keyed);
    context.Compact();
}

void ApplyCxxxTable(Function& function, RegisterFacts& facts, PassContext& context, PeepholeState& state) {
    Sweep(function, context, state, PeepholeTable(T2), false);
    context.Compact();
    LockRegisterPairs(function, facts);
}

void PatternMatch(Function& function, PassContext& context, PeepholeState& state) {
    Sweep(function, context, state, PeepholeTable(T4), false);
    // The labels go by being emptied, so the Compact tells whether they went.
    context.RemoveUnusedLabels();
    const bool keyed = !context.Compact();
    if (context.isCxxx)
        Sweep(function, context, state, PeepholeTable(T3), keyed);
    Sweep(function, context, state, PeepholeTable(T5), keyed);
    context.Compact();
}

void ApplyLateTables(Function& function, RegisterFacts& facts, PassContext& context, PeepholeState& state, int stage) {
    bool keyed = false;
    if (stage != 0) {
        Sweep(function, context, state, PeepholeTable(T6), false);
        keyed = !context.Compact();
    }
    if (context.isCxxx) {
        Sweep(function, context, state, PeepholeTable(T8), keyed);
        FuseRegisterPairs(function, facts, context);
        context.Compact();
    } else if (context.options.emulateLxs) {
        Sweep(function, context, state, PeepholeTable(T7), keyed);
        context.Compact();
    }
}

} // namespace qor

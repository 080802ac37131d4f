// Reading and compiling peephole rules, and the built-in tables.
#include "optimiser/PeepholeRules.h"

#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/PeepholeRuleTexts.h"

#include <algorithm>
#include <forward_list>
#include <memory>

namespace qor {

namespace {

// Turns rule texts into compiled rules and serves them as numbered tables. A rule file is split
// into lines to find and to write, each line becomes a record of indexes into its rule's own text
// list, and keys are derived that let most lines be refused without comparing text. A table
// compiles on first use and then indexes its rules by the first line's mnemonic. Faults are
// gathered as messages instead of stopping the load: a bad file loses all its rules, a bad rule
// only itself.
std::string NumberedFault(size_t rule, const std::string& fault) {
    return "rule " + std::to_string(rule + 1) + ": " + fault;
}

} // namespace

// An empty line ends a rule, a "#" line is skipped without ending one, and the end of the text
// closes the last. On a fault the rules already closed stay in the vector, so the caller has to
// discard them.
bool ParseRuleFile(std::string_view text, std::vector<RuleText>& rules, std::string& error) {
    RuleText rule;
    bool open = false;
    auto close = [&] {
        if (open)
            rules.push_back(std::move(rule));
        rule = {};
        open = false;
    };
    int lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Moved on before the checks below, since several of them continue with the next line.
        at = end + 1;
        ++lineNumber;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty()) {
            close();
            continue;
        }
        if (line[0] == '#')
            continue;
        if (line[0] != '-' && line[0] != '+') {
            error = "line " + std::to_string(lineNumber) + ": a rule line begins with \"-\" or \"+\"";
            return false;
        }
        // This also catches two rules with no empty line between them. A rule with only "+" lines
        // passes here and is refused by CompileRule.
        if (line[0] == '-' && !rule.replace.empty()) {
            error = "line " + std::to_string(lineNumber) + ": a line to find after a replacement line";
            return false;
        }
        (line[0] == '-' ? rule.find : rule.replace).emplace_back(line.substr(1));
        open = true;
    }
    close();
    return true;
}

std::string_view InternRuleText(std::string_view text) {
    static constexpr size_t Buckets = 137;
    static std::mutex mutex;
    // List nodes stay where they are as the pool grows and no entry is erased, so the views handed
    // out remain valid.
    static std::array<std::forward_list<std::string>, Buckets> pool;
    size_t hash = 0;
    for (char c : text)
        hash = hash * 31 + static_cast<unsigned char>(c);
    // Each table has its own once flag, so two tables may be compiling on different threads and
    // share this pool.
    const std::lock_guard lock(mutex);
    std::forward_list<std::string>& bucket = pool[hash % Buckets];
    for (const std::string& entry : bucket)
        if (entry == text)
            return entry;
    bucket.emplace_front(text);
    return bucket.front();
}

namespace {

bool IsVariable(std::string_view text) {
    return text.starts_with('%') || text.starts_with('!');
}

// The record of one rule line; false when the rule has too many texts or the line is empty.
bool CompileLine(std::string_view text, bool replacement, CompiledRule& rule, RuleRecord& record, std::string& error) {
    // One leading "!" is the protection mark, not part of the line's text; on a line to find it is
    // dropped without effect.
    if (text.starts_with('!')) {
        text.remove_prefix(1);
        record.isProtected = replacement ? 1 : 0;
    }
    if (text.empty()) {
        error = "an empty line";
        return false;
    }
    const LineFields fields = SplitLine(text);
    const std::array<const std::string*, 5> parts = {&fields.label, &fields.mnemonic, &fields.operand1,
                                                     &fields.operand2, &fields.operand3};
    for (size_t f = 0; f < parts.size(); ++f) {
        const std::string& part = *parts[f];
        if (part.empty())
            continue;
        if (part.starts_with('#')) {
            if (!replacement) {
                error = "the new label " + part + " in a line to find";
                return false;
            }
            rule.hasNewLabel = true;
        }
        // Equal texts share one index, and that index is also the binding slot, so a variable used
        // twice must match the same value both times.
        auto found = std::ranges::find(rule.texts, std::string_view(part));
        if (found == rule.texts.end()) {
            if (replacement && IsVariable(part)) {
                error = "the variable " + part + " is not bound by the lines to find";
                return false;
            }
            // The count includes the empty text at index 0, so MaxRuleTexts others fit. An index
            // has to fit the record's byte.
            if (rule.texts.size() > MaxRuleTexts) {
                error = "more than " + std::to_string(MaxRuleTexts) + " field texts";
                return false;
            }
            rule.texts.push_back(InternRuleText(part));
            found = rule.texts.end() - 1;
        }
        // For a first line with mnemonic MOV and "%1" as both operands, the texts become "",
        // "MOV", "%1" and the fields 0, 1, 2, 2, 0.
        record.fields[f] = static_cast<uint8_t>(found - rule.texts.begin());
    }
    return true;
}

// The key of each line to find and the literal fields, in the order they are cheapest to
// refute: the label and operand literals, then the mnemonics only text can compare.
void PlanLiteralChecks(CompiledRule& rule) {
    std::vector<CompiledRule::FieldCheck> textMnemonics;
    for (size_t k = 0; k < rule.find.size(); ++k) {
        const RuleRecord& record = rule.find[k];
        const auto line = static_cast<uint8_t>(k);
        CompiledRule::FindKey& key = rule.findKeys.emplace_back();
        const std::string_view mnemonic = rule.texts[record.fields[1]];
        if (record.fields[1] == 0) {
            key.mnemonic = 0;
        } else if (IsVariable(mnemonic)) {
            key.mnemonic = VariableMnemonic;
        } else if (const int number = LookupOpcode(mnemonic); number > 0) {
            key.mnemonic = static_cast<int16_t>(number);
        } else {
            key.mnemonic = TextMnemonic;
            textMnemonics.push_back({line, 1, record.fields[1]});
        }
        // Fields that hold a literal must hold text: their filled bits join the pair key.
        uint8_t literal = key.mnemonic == TextMnemonic ? 1U << 1 : 0;
        for (const uint8_t field : {0, 2, 3, 4}) {
            const uint8_t index = record.fields[field];
            if (index == 0) {
                key.empty = static_cast<uint8_t>(key.empty | (1U << field));
            } else if (!IsVariable(rule.texts[index])) {
                rule.literalFields.push_back({line, field, index});
                literal = static_cast<uint8_t>(literal | (1U << field));
            }
        }
        // The first two lines take 24 bits each: the mnemonic number in the low 16, the field bits
        // above. A second line with number 5, a literal first operand and nothing else wants 5 at
        // bit 24 and 4 at bit 40; its field mask is 4 | 25 = 29. This layout must agree with
        // PairKey.
        if (k < 2) {
            const unsigned shift = 24 * static_cast<unsigned>(k);
            if (key.mnemonic >= 0) {
                rule.pairWant |= static_cast<uint64_t>(static_cast<uint16_t>(key.mnemonic)) << shift;
                rule.pairMask |= uint64_t{0xFFFF} << shift;
            }
            rule.pairWant |= static_cast<uint64_t>(literal) << (shift + 16);
            // Empty fields are in the mask but not in the wanted bits, so a line with text there
            // is refused.
            rule.pairMask |= static_cast<uint64_t>(literal | key.empty) << (shift + 16);
        }
    }
    rule.literalFields.insert(rule.literalFields.end(), textMnemonics.begin(), textMnemonics.end());
}

} // namespace

// Text that is no known opcode gets its own number rather than 0, which stands for a line without
// a mnemonic.
int16_t MnemonicNumber(std::string_view mnemonic) {
    if (mnemonic.empty())
        return 0;
    const int number = LookupOpcode(mnemonic);
    return number > 0 ? static_cast<int16_t>(number) : UnknownMnemonic;
}

// The lines to find go first, since a replacement may use only variables they have already put in
// the text list. On failure the rule is left half filled and must not be used.
bool CompileRule(const RuleText& text, CompiledRule& rule, std::string& error) {
    rule = {};
    // Must be the first text: index 0 marks an absent field, and MatchPatternField lets variable 0
    // match only an empty text.
    rule.texts.push_back(InternRuleText({}));
    if (text.find.empty()) {
        error = "no line to find";
        return false;
    }
    for (const std::string& line : text.find) {
        RuleRecord& record = rule.find.emplace_back();
        if (!CompileLine(line, false, rule, record, error))
            return false;
    }
    for (const std::string& line : text.replace) {
        RuleRecord& record = rule.replace.emplace_back();
        if (!CompileLine(line, true, rule, record, error))
            return false;
    }
    PlanLiteralChecks(rule);
    return true;
}

RuleTable::RuleTable(std::string name, std::vector<RuleText> rules, std::vector<std::string> faults)
    : name_(std::move(name)), texts_(std::move(rules)), faults_(std::move(faults)) {}

void RuleTable::CompileOnce() const {
    std::call_once(compiled_, [this] {
        for (size_t r = 0; r < texts_.size(); ++r) {
            CompiledRule rule;
            std::string error;
            // A refused rule is left out and later ones move up in rules_, while the fault gives
            // its place among all the table's texts: if the second of three fails, the third
            // becomes rules_[1].
            if (CompileRule(texts_[r], rule, error))
                rules_.push_back(std::move(rule));
            else
                faults_.push_back(NumberedFault(r, error));
        }
        IndexByMnemonic();
        // Set last, so that a thread reading true with acquire order also sees the finished rules
        // and index.
        isCompiled_.store(true, std::memory_order_release);
    });
}

void RuleTable::IndexByMnemonic() const {
    // The first line's mnemonic ("" for a label line); "%" and "!" fields take other texts.
    const auto firstMnemonic = [this](uint32_t r) { return rules_[r].texts[rules_[r].find.front().fields[1]]; };
    const auto isVariable = [](std::string_view mnemonic) {
        return mnemonic.starts_with('%') || mnemonic.starts_with('!');
    };
    // Every named mnemonic gets its entry before any list is filled; otherwise a variable rule
    // would be missing from the lists of mnemonics first named after it.
    for (uint32_t r = 0; r < rules_.size(); ++r)
        if (!isVariable(firstMnemonic(r)))
            rulesByMnemonic_[firstMnemonic(r)];
    for (uint32_t r = 0; r < rules_.size(); ++r) {
        if (!isVariable(firstMnemonic(r))) {
            rulesByMnemonic_[firstMnemonic(r)].push_back(r);
            continue;
        }
        // With first mnemonics MOV, "%1", ADD the lists are MOV: 0, 1; ADD: 1, 2; any other: 1.
        // The ascending order keeps rule priority, and ApplyKeyedTable counts skipped rules by it.
        rulesForAnyMnemonic_.push_back(r);
        for (auto& [name, numbers] : rulesByMnemonic_)
            numbers.push_back(r);
    }
    // These pointers lead into the map and this table itself, so they are taken only once the
    // lists are complete.
    rulesByNumber_.assign(static_cast<size_t>(HighestOpcode) + 1, &rulesForAnyMnemonic_);
    for (int number = 0; number <= HighestOpcode; ++number)
        if (const auto found = rulesByMnemonic_.find(OpcodeMnemonic(number)); found != rulesByMnemonic_.end())
            rulesByNumber_[static_cast<size_t>(number)] = &found->second;
}

// A mnemonic that no rule names still gets the rules that begin with a variable, not an empty
// list.
const std::vector<uint32_t>& RuleTable::RulesFor(std::string_view mnemonic) const {
    Compile();
    const auto found = rulesByMnemonic_.find(mnemonic);
    return found == rulesByMnemonic_.end() ? rulesForAnyMnemonic_ : found->second;
}

const std::vector<std::string>& RuleTable::Faults() const {
    // Compiling may add faults to those found while reading the files, so it has to come first.
    Compile();
    return faults_;
}

bool RuleTable::TakeFaultReport() const {
    // The exchange gives true to one caller only, even across threads, so a table swept over many
    // functions reports its faults once.
    return !Faults().empty() && !faultsReported_.exchange(true);
}

std::vector<RuleText> RulesOfFiles(const std::vector<RuleFile>& files, std::vector<std::string>& faults) {
    std::vector<RuleText> rules;
    for (const RuleFile& file : files) {
        // Read into a vector of its own, so a file that fails halfway adds none of its rules. File
        // order becomes rule order.
        std::vector<RuleText> read;
        std::string error;
        if (ParseRuleFile(file.text, read, error))
            rules.insert(rules.end(), read.begin(), read.end());
        else
            faults.push_back(std::string(file.name) + ".rules " + error);
    }
    return rules;
}

namespace {

std::string_view EmbeddedText(std::string_view name) {
    for (const EmbeddedRuleFile& file : EmbeddedRuleFiles)
        if (file.name == name)
            return file.text;
    return {};
}

std::unique_ptr<RuleTable> BuiltinTable(int number) {
    const std::string name = "T" + std::to_string(number);
    // T6 runs the general peephole of T4 again after the passes, before its own rules.
    std::vector<RuleFile> files;
    if (number == 6)
        files.push_back({"T4", EmbeddedText("T4")});
    files.push_back({name, EmbeddedText(name)});
    std::vector<std::string> faults;
    // An empty text parses as zero rules without an error, so its absence has to be reported here.
    for (const RuleFile& file : files)
        if (file.text.empty())
            faults.push_back(std::string(file.name) + ".rules is not compiled in");
    std::vector<RuleText> rules = RulesOfFiles(files, faults);
    return std::make_unique<RuleTable>(name, std::move(rules), std::move(faults));
}

} // namespace

// The first call builds all tables, but each compiles its rules only when first asked for them. A
// number outside 0 to PeepholeTableCount - 1 makes at() throw.
const RuleTable& PeepholeTable(int number) {
    static const std::array<std::unique_ptr<RuleTable>, PeepholeTableCount> tables = [] {
        std::array<std::unique_ptr<RuleTable>, PeepholeTableCount> built;
        for (int n = 0; n < PeepholeTableCount; ++n)
            built[static_cast<size_t>(n)] = BuiltinTable(n);
        return built;
    }();
    return *tables.at(static_cast<size_t>(number));
}

} // namespace qor

// The peephole rule language: a rule is a list of assembler lines to find and the list to put in
// their place, whose fields may be variables ("%name" binds a field's text, "!name" a conditional
// jump bound to its inverse, "#name" a new label made for the replacement) or literal text. A
// rule is compiled into six-byte line records that index the rule's table of distinct field
// texts, so matching compares indexes and interned texts. The tables themselves are data files
// (optimiser/rules/T*.rules) compiled into the program; each is compiled into rules once, at its
// first use.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

// One rule as text: the lines to find and the lines to put in their place. A line may begin with
// "!": a replacement line so marked is protected from the clean-up passes.
struct RuleText {
    std::vector<std::string> find;
    std::vector<std::string> replace;
};

// Reads the rule file form: "-" then a line to find, "+" then a replacement line, a blank line
// ends a rule, "#" starts a comment line. False with the line number and the fault in error.
bool ParseRuleFile(std::string_view text, std::vector<RuleText>& rules, std::string& error);

// One line of a compiled rule: the text indexes of label, mnemonic and operands 1 to 3 (0: the
// field is empty) and whether the produced line is protected.
struct RuleRecord {
    std::array<uint8_t, 5> fields{};
    uint8_t isProtected = 0;
};
static_assert(sizeof(RuleRecord) == 6);

struct CompiledRule {
    std::vector<RuleRecord> find;
    std::vector<RuleRecord> replace;
    // The distinct field texts of the rule; index 0 is the empty text. Interned, so they stay
    // valid for the whole run.
    std::vector<std::string_view> texts;
    // A replacement line names a "#" label.
    bool hasNewLabel = false;
    // Per line to find: its mnemonic as an opcode number (LookupOpcode), 0 for an empty one,
    // VariableMnemonic for a variable and TextMnemonic for text the opcode table lacks, and the
    // fields that must be empty (bit n: field n as in RuleRecord). Most attempts fail on a
    // mnemonic or an empty field, and these compare with a line's LineKey without its texts.
    struct FindKey {
        int16_t mnemonic = 0;
        uint8_t empty = 0;
    };
    std::vector<FindKey> findKeys;
    // The label and operand fields of the lines to find that must equal a literal, then the
    // mnemonics compared as text; the variables are left to the binding pass.
    struct FieldCheck {
        uint8_t line = 0;
        uint8_t field = 0;
        uint8_t text = 0;
    };
    std::vector<FieldCheck> literalFields;
    // The keys of the first two lines to find packed as PairKey packs a line's and the next one's:
    // lines whose pair key differs from pairWant where pairMask is set do not match. One
    // comparison refutes most attempts.
    uint64_t pairWant = 0;
    uint64_t pairMask = 0;
};

inline constexpr int16_t VariableMnemonic = -1;
inline constexpr int16_t TextMnemonic = -2;

// What a rule's FindKey compares a line with: its mnemonic's number (its opcode, 0 when empty,
// UnknownMnemonic for text the opcode table lacks, which no number of a rule equals) and the
// fields that hold text (bit n: field n as in RuleRecord).
inline constexpr int16_t UnknownMnemonic = -3;
int16_t MnemonicNumber(std::string_view mnemonic);
struct LineKey {
    int16_t mnemonic = 0;
    uint8_t filled = 0;
};
// A line's key in 24 bits, the line after it in the next 24 (0 for none).
inline uint64_t PairKey(LineKey line, LineKey next) {
    const auto pack = [](LineKey key) {
        return static_cast<uint64_t>(static_cast<uint16_t>(key.mnemonic)) | static_cast<uint64_t>(key.filled) << 16;
    };
    return pack(line) | pack(next) << 24;
}

inline constexpr size_t MaxRuleTexts = 255;

// The compiled rule, or false with the fault in error: no line to find, a "#" label in a line to
// find, a replacement variable the lines to find do not bind, or more than 255 field texts.
bool CompileRule(const RuleText& text, CompiledRule& rule, std::string& error);

// The texts of all rules live once in one pool shared by every table.
std::string_view InternRuleText(std::string_view text);

// A table of rules, compiled at its first use. Rules that do not compile are left out of it and
// listed in Faults().
class RuleTable {
public:
    // faults: those found before compiling (of the files the rules were read from).
    RuleTable(std::string name, std::vector<RuleText> rules, std::vector<std::string> faults = {});
    RuleTable(const RuleTable&) = delete;
    RuleTable& operator=(const RuleTable&) = delete;

    const std::string& Name() const { return name_; }
    // Asked at every line a sweep visits, so the compiled case is answered inline.
    const std::vector<CompiledRule>& Rules() const {
        Compile();
        return rules_;
    }
    // The numbers of the rules, in order, whose first line to find can match a line of this
    // mnemonic ("" for a label or an empty line): those with that mnemonic and those whose first
    // mnemonic is a variable. The others fail on their first compared field anyway.
    const std::vector<uint32_t>& RulesFor(std::string_view mnemonic) const;
    // RulesFor by the mnemonic's number (MnemonicNumber); the text is looked up only for an
    // UnknownMnemonic.
    const std::vector<uint32_t>& RulesFor(int16_t number, std::string_view mnemonic) const {
        Compile();
        if (number >= 0 && static_cast<size_t>(number) < rulesByNumber_.size())
            return *rulesByNumber_[static_cast<size_t>(number)];
        return RulesFor(mnemonic);
    }
    // "rule N: fault" for each rule (or file) that did not compile.
    const std::vector<std::string>& Faults() const;
    // True once per table and run: the caller reports the faults then.
    bool TakeFaultReport() const;

private:
    void Compile() const {
        if (!isCompiled_.load(std::memory_order_acquire))
            CompileOnce();
    }
    void CompileOnce() const;
    void IndexByMnemonic() const;

    std::string name_;
    std::vector<RuleText> texts_;
    mutable std::once_flag compiled_;
    // Set once the rules are compiled: every line of a sweep asks for them, and the flag is
    // cheaper to read than the once_flag.
    mutable std::atomic<bool> isCompiled_ = false;
    mutable std::vector<CompiledRule> rules_;
    mutable std::unordered_map<std::string_view, std::vector<uint32_t>> rulesByMnemonic_;
    mutable std::vector<uint32_t> rulesForAnyMnemonic_;
    // By opcode number, 0 (no mnemonic) included: the lists of rulesByMnemonic_, or
    // rulesForAnyMnemonic_.
    mutable std::vector<const std::vector<uint32_t>*> rulesByNumber_;
    mutable std::vector<std::string> faults_;
    mutable std::atomic<bool> faultsReported_ = false;
};

// A rule file: its name (T4) and its text.
struct RuleFile {
    std::string_view name;
    std::string_view text;
};

// The rules of the files, one file after the other; a file that does not parse adds a fault
// naming it and no rules.
std::vector<RuleText> RulesOfFiles(const std::vector<RuleFile>& files, std::vector<std::string>& faults);

// The optimiser's tables T0 to T8, by number.
const RuleTable& PeepholeTable(int number);
inline constexpr int PeepholeTableCount = 9;

} // namespace qor

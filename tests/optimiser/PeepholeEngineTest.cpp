// The peephole engine on small tables of its own (variables, condition inversion, new labels,
// longer and shorter replacements, the end of the function, the order of a table's rules and
// the attempt counter), the rule language's faults, and the register-pair tests of Cxxx chips.
#include "optimiser/PeepholeEngine.h"
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "optimiser/PeepholeRules.h"
#include "optimiser/RegisterPairFusion.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/HandBuiltPass.h"
#include "tests/optimiser/support/PassRun.h"

#include <gtest/gtest.h>

#include <map>

namespace qor {
namespace {

using test::CompilerText;

// One function "_f" loaded with no step run, ready for the engine.
class Engine {
public:
    explicit Engine(const std::vector<std::string>& body, bool cxxx = false)
        : log_(nullptr, BuildListControlId, clock_), reports_(log_, failed_) {
        options_.projectOptimise = 1;
        options_.PrepareForBuild(TargetFlagHasLxs);
        optim_ = std::make_unique<COptim>(options_, cxxx, reports_, nullptr, std::string());
        // This has to come before loading: with passes still selected, loading could already
        // change the lines a test wants to match as written.
        optim_->selectedPasses.reset();
        optim_->LoadAndAnalyse("t.s", "t", CompilerText(body));
        // `current` only borrows the function, which stays owned by `functions`. The helpers below
        // dereference it, so it must be set before any of them runs.
        optim_->current = optim_->functions.at(0).get();
    }

    COptim& optim() { return *optim_; }

    // The engine on the function, with the optimiser as its context.
    bool Apply(int& position, const CompiledRule& rule) {
        // `position` is passed by reference because a match moves it to the last line of the
        // replacement. A caller that loops on it therefore goes on behind the new text instead of
        // matching inside it.
        return ApplyRule(*optim_->current, optim_->services, *optim_->peephole, position, rule);
    }
    bool ApplyTable(int& position, const RuleTable& table) {
        return ApplyRuleTable(*optim_->current, optim_->services, *optim_->peephole, position, table);
    }
    void Sweep(const RuleTable& table) { SweepRuleTable(*optim_->current, optim_->services, *optim_->peephole, table); }

    // The lines as they stand, emptied ones left out, instructions without their leading blank.
    std::vector<std::string> Body() const {
        // A shorter replacement leaves emptied lines in the function rather than erasing them.
        // They are skipped here, so after such a match an index into this list no longer equals a
        // position in the function.
        std::vector<std::string> body;
        for (const Line& line : optim_->current->lines)
            if (!line.text.empty())
                body.push_back(line.text.starts_with(' ') ? line.text.substr(1) : line.text);
        return body;
    }

    // Counts positions in the function, emptied lines included, and throws when the index is out
    // of range.
    const Line& LineAt(int index) const { return optim_->current->lines.at(static_cast<size_t>(index)); }

private:
    // The order of these members matters. log_ is built on clock_, reports_ on log_ and failed_,
    // and optim_ on options_ and reports_. Members are destroyed in reverse, so the optimiser goes
    // before what it reports to.
    ManualClock clock_;
    BuildLog log_;
    bool failed_ = false;
    OptimBuildLogReports reports_;
    OptimOptions options_;
    std::unique_ptr<COptim> optim_;
};

// Compiles a rule that is meant to be valid. A failure is recorded with EXPECT_TRUE, since the
// ASSERT macros need a function returning void; the test then carries on with whatever CompileRule
// left in `rule`.
CompiledRule Rule(std::vector<std::string> find, std::vector<std::string> replace) {
    CompiledRule rule;
    std::string error;
    EXPECT_TRUE(CompileRule({std::move(find), std::move(replace)}, rule, error)) << error;
    return rule;
}

// What a sweep of the table must write and count: every rule tried in order at every line, and
// after the first rule the others until a later one matches.
void TryEveryRuleInOrder(Engine& every, const RuleTable& table) {
    const std::vector<CompiledRule>& rules = table.Rules();
    // The size is read again on each round because a replacement may lengthen the function. When
    // rule 0 matches, the remaining rules are tried at the moved position, not at the line where
    // the round began.
    for (int position = 0; position < static_cast<int>(every.optim().current->lines.size()); ++position)
        for (size_t r = 0; r < rules.size(); ++r)
            if (every.Apply(position, rules[r]) && r != 0)
                break;
}

// One rule and one body. A rule that deletes its lines still has a non-empty `after`, as "_f" is
// listed, so an empty one can stand for no match.
struct EngineCase {
    const char* name;
    std::vector<std::string> find;
    std::vector<std::string> replace;
    std::vector<std::string> before;
    // Empty: the rule does not match and nothing changes.
    std::vector<std::string> after;
};

TEST(PeepholeEngine, RulesMatchAndReplaceAtThePosition) {
    // In the inversion case "JB L1" binds !C to JAE, %L to L1 and %M to L2, which writes "JAE L2"
    // and "L1". In the displacement cases the same three operands are joined as "DR7+5" after a
    // pair but as "DP0,_a" after DP0.
    const std::vector<EngineCase> cases = {
        {"a variable used twice binds once",
         {" SJMP %L", "%L"},
         {"%L"},
         {"SJMP L3", "L3", "XRET"},
         {"_f", "L3", "XRET"}},
        {"a variable bound to another text does not match", {" SJMP %L", "%L"}, {"%L"}, {"SJMP L3", "L4", "XRET"}, {}},
        {"a condition variable binds the inverse jump",
         {" !C %L", " SJMP %M", "%L"},
         {" !C %M", "%L"},
         {"JB L1", "SJMP L2", "L1", "LI R0,1", "L2", "XRET"},
         {"_f", "JAE L2", "L1", "LI R0,1", "L2", "XRET"}},
        {"a condition variable needs a conditional jump",
         {" !C %L", " SJMP %M", "%L"},
         {" !C %M", "%L"},
         {"DJNZ R1,L1", "SJMP L2", "L1", "L2", "XRET"},
         {}},
        {"a shorter replacement empties the rest",
         {" LW %R,BP", " ADI %R,%C"},
         {" $LWBPADI %R,%C"},
         {"LW R2,BP", "ADI R2,4", "XRET"},
         {"_f", "$LWBPADI R2,4", "XRET"}},
        {"a replacement of nothing", {" SXSP 0"}, {}, {"SXSP 0", "XRET"}, {"_f", "XRET"}},
        {"a third operand after a pair is a displacement",
         {" LI R6,%X0"},
         {" LXI R0,DR7,%X0"},
         {"LI R6,5", "XRET"},
         {"_f", "LXI R0,DR7+5", "XRET"}},
        {"a third operand after a register stays an operand",
         {" LI R6,%X0"},
         {" LXA R0,DP0,%X0"},
         {"LI R6,_a", "XRET"},
         {"_f", "LXA R0,DP0,_a", "XRET"}},
        {"literals must be equal", {" LI R6,%X0"}, {" LI R5,%X0"}, {"LI R7,5", "XRET"}, {}},
        {"an empty field matches only an empty field", {" XRET"}, {" XRET 2"}, {"XRET 1"}, {}},
        {"the lines to find may not run past the end", {" XRET", " XRET"}, {" XRET 2"}, {"XRET"}, {}},
        {"a match at the last line", {" XRET"}, {" XRET 2"}, {"LI R0,1", "XRET"}, {"_f", "LI R0,1", "XRET 2"}},
    };
    for (const EngineCase& c : cases) {
        Engine engine(c.before);
        const CompiledRule rule = Rule(c.find, c.replace);
        bool matched = false;
        // Apply stands to the left of the || on purpose: with `matched` first, the short circuit
        // would stop trying the rule after its first match.
        for (int position = 0; position < static_cast<int>(engine.optim().current->lines.size()); ++position)
            matched = engine.Apply(position, rule) || matched;
        EXPECT_EQ(matched, !c.after.empty()) << c.name;
        EXPECT_EQ(engine.Body(), test::ExpectedBody(c.before, c.after)) << c.name;
    }
}

// The engine asks only the pass context: on a function built by hand the sweep of a table finds
// every match, takes its new labels from the context and counts its attempts in the state.
TEST(PeepholeEngine, ASweepRunsOnAFunctionBuiltByHand) {
    test::HandBuiltFunction hand({"_f", "JZ L5", "LI R0,1", "L5", "JZ L6", "L6", "XRET"});
    PeepholeState state;
    // The replacement is itself longer than the line found and takes one new label per match, so
    // the two jumps must end up with LL1 and LL2.
    RuleTable table("hand", {{{" JZ %L"}, {" JNZ #N", " SJMP %L", "#N"}}});
    SweepRuleTable(hand.function, hand.context, state, table);
    EXPECT_EQ(test::HandBuiltTexts(hand.function),
              (std::vector<std::string>{"_f", "JNZ LL1", "SJMP L5", "LL1", "LI R0,1", "L5", "JNZ LL2", "SJMP L6", "LL2",
                                        "L6", "XRET"}));
    // One attempt at each line, none inside a replacement.
    EXPECT_EQ(state.attempts, 7);
    // A match has to set this flag on the function as well as change its lines.
    EXPECT_TRUE(hand.function.modified);
}

TEST(PeepholeEngine, ALongerReplacementMakesNewLabelsAndKeepsTheSourcePosition) {
    Engine engine({"LI R0,1", "JZ L5", "LI R0,2", "L5", "XRET"});
    // "#SKIP:LQ" is a new label called SKIP within the rule, with LQ as the prefix of the name
    // written. Both uses in the replacement must come out as the same label.
    const CompiledRule rule = Rule({" JZ %L"}, {" JNZ #SKIP:LQ", " SJMP %L", "#SKIP:LQ"});
    EXPECT_TRUE(rule.hasNewLabel);
    const int jumpPosition = engine.LineAt(2).sourcePosition;
    int position = 2;
    // The counter is raised before it is used, so 6 gives the label LQ7.
    engine.optim().nameCounter = 6;
    ASSERT_TRUE(engine.Apply(position, rule));
    // Three lines replace the one at position 2, filling 2 to 4, and the position ends on the last
    // of them.
    EXPECT_EQ(position, 4);
    EXPECT_EQ(engine.Body(),
              (std::vector<std::string>{"_f", "LI R0,1", "JNZ LQ7", "SJMP L5", "LQ7", "LI R0,2", "L5", "XRET"}));
    // All three new lines inherit the source position of the jump they came from, the added label
    // line included.
    for (int k = 2; k <= 4; ++k)
        EXPECT_EQ(engine.LineAt(k).sourcePosition, jumpPosition) << k;
    // The label line needs a label record as well as its text. The check for null is an ASSERT
    // because the next line dereferences the pointer.
    ASSERT_NE(engine.LineAt(4).label, nullptr);
    EXPECT_EQ(engine.LineAt(4).label->name, "LQ7");
    // Without a prefix the new label gets the optimiser's own.
    Engine other({"JZ L5", "L5", "XRET"});
    position = 1;
    ASSERT_TRUE(other.Apply(position, Rule({" JZ %L"}, {" JNZ #N", "#N"})));
    EXPECT_EQ(other.Body(), (std::vector<std::string>{"_f", "JNZ LL1", "LL1", "L5", "XRET"}));
}

TEST(PeepholeEngine, ProtectedLinesAndReferencedNames) {
    Engine engine({"XPUSH R0", "XRET"});
    int position = 1;
    // A "!" followed by a blank opens a protected line: the mark is dropped from the text and sets
    // isProtected on that line alone. It is distinct from "!C", which is a condition variable.
    ASSERT_TRUE(engine.Apply(position, Rule({" XPUSH %R"}, {"! LI R7,1", " LCALL __push"})));
    EXPECT_TRUE(engine.LineAt(1).isProtected);
    EXPECT_FALSE(engine.LineAt(2).isProtected);
    // A name called by a replacement may occur nowhere in the source, so applying the rule must
    // add it to the referenced names.
    EXPECT_EQ(engine.optim().referencedNames, std::vector<std::string>{"__push"});
}

TEST(PeepholeEngine, EveryAttemptCountsAndNamesTheUniqueLabel) {
    Engine engine({"LI R0,1", "LI R0,2", "XRET"});
    const CompiledRule none = Rule({" LI R0,9"}, {" LI R0,8"});
    const CompiledRule named = Rule({" LI R0,%V"}, {" LI R0,$XL"});
    // The test works relative to this count, so it does not depend on what loading leaves in it.
    // From 0, the failed attempt is number 1 and the two matches write XL2 and XL3.
    const int before = engine.optim().peephole->attempts;
    int position = 1;
    EXPECT_FALSE(engine.Apply(position, none));
    // A rule that does not match still uses up a number.
    EXPECT_EQ(engine.optim().peephole->attempts, before + 1);
    ASSERT_TRUE(engine.Apply(position, named));
    position = 2;
    ASSERT_TRUE(engine.Apply(position, named));
    EXPECT_EQ(engine.Body(), (std::vector<std::string>{"_f", "LI R0,XL" + std::to_string(before + 2),
                                                       "LI R0,XL" + std::to_string(before + 3), "XRET"}));
}

TEST(PeepholeEngine, AfterTheFirstRuleOneMoreRuleMayApply) {
    // Each rule produces what the next one looks for, so the final number shows how far the table
    // went. Starting from 1 the result is 3; had the table not stopped after its second rule, it
    // would be 4.
    const RuleTable table("mini",
                          {{{" LI R0,1"}, {" LI R0,2"}}, {{" LI R0,2"}, {" LI R0,3"}}, {{" LI R0,3"}, {" LI R0,4"}}});
    ASSERT_TRUE(table.Faults().empty());
    struct Case {
        const char* start;
        const char* end;
    };
    // The first rule and then the second apply; the second alone stops before the third.
    for (const Case& c : {Case{"LI R0,1", "LI R0,3"}, Case{"LI R0,2", "LI R0,3"}, Case{"LI R0,3", "LI R0,4"},
                          Case{"LI R0,5", "LI R0,5"}}) {
        Engine engine({c.start, "XRET"});
        int position = 1;
        // The return value tells whether some rule matched: "LI R0,5" fits none of them and must
        // give false.
        EXPECT_EQ(engine.ApplyTable(position, table), std::string(c.start) != c.end) << c.start;
        EXPECT_EQ(engine.Body().at(1), c.end) << c.start;
    }
}

// A table tries at each line only the rules whose first mnemonic can match it, yet counts every
// rule as an attempt: the sweep must write what trying every rule in order writes, "$XL" names
// (which number the attempts) included.
TEST(PeepholeEngine, RulesSkippedByTheirMnemonicStillCountAsAttempts) {
    // With the count at 0, the five rules take numbers 1 to 5 at "_f". At "LI R4,1" rule 0 is
    // attempt 6 and writes "ADI R4,1", rules 1 and 2 are 7 and 8, and rule 3 is 9, giving "ADI
    // R4,XL9". A skipped rule left uncounted would change that name.
    const RuleTable table("mixed", {{{" LI %R,1"}, {" ADI %R,1"}},
                                    {{" %M R7"}, {" %M R6"}},
                                    {{"%L", " XRET"}, {"%L", " XRET 1"}},
                                    {{" ADI %R,%C"}, {" ADI %R,$XL"}},
                                    {{" SJMP %L"}, {" SJMP %L", " LI R0,$XL"}}});
    ASSERT_TRUE(table.Faults().empty());
    // Rule 1 has a variable as mnemonic, so it belongs to each of these lists. The numbers stay in
    // ascending order, which keeps the order of the table.
    EXPECT_EQ(table.RulesFor("LI"), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(table.RulesFor("ADI"), (std::vector<uint32_t>{1, 3}));
    // The empty mnemonic stands for a label line. Rule 2 is listed here and not under XRET, since
    // only the first line to find decides.
    EXPECT_EQ(table.RulesFor(""), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(table.RulesFor("XRET"), (std::vector<uint32_t>{1}));
    const std::vector<std::vector<std::string>> bodies = {
        {"LI R4,1", "ADI R5,2", "LI R7,3", "XRET"},
        {"SJMP L2", "LI R7,1", "L2", "XRET"},
        {"ADI R4,1", "PUSH R7", "L3", "XRET"},
        {"LI R0,1", "LI R0,1", "SJMP L4", "L4", "XRET"},
    };
    // Each body needs two engines because both runs change their function.
    for (const std::vector<std::string>& body : bodies) {
        Engine swept(body);
        swept.Sweep(table);
        Engine every(body);
        TryEveryRuleInOrder(every, table);
        EXPECT_EQ(swept.Body(), every.Body()) << body.front();
        EXPECT_EQ(swept.optim().peephole->attempts, every.optim().peephole->attempts) << body.front();
    }
}

// A mnemonic the opcode table lacks has no number: rules naming it, and lines carrying it, are
// matched by their text, beside the rules whose mnemonic is a variable.
TEST(PeepholeEngine, MnemonicsOutsideTheOpcodeTableMatchByText) {
    // The unknown names appear as a first mnemonic, in a second line behind a variable, and in a
    // second line behind a known mnemonic, so both the choice of rules and the matching itself are
    // covered.
    const RuleTable table("unknown", {{{" FOO R1"}, {" LI R1,0"}},
                                      {{" %M R2", " BAR %X"}, {" %M R3", " BAR %X"}},
                                      {{" LI R4,1", " FOO %Y"}, {" LI R4,2", " FOO %Y"}}});
    ASSERT_TRUE(table.Faults().empty());
    // Rule 2 is missing although its second line is FOO: it is found through LI.
    EXPECT_EQ(table.RulesFor("FOO"), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(table.RulesFor("BAR"), (std::vector<uint32_t>{1}));
    // "FOOD R1" is there to show that the whole mnemonic is compared, not just its beginning.
    const std::vector<std::vector<std::string>> bodies = {
        {"FOO R1", "XRET"},
        {"FOO R2", "BAR 7", "XRET"},
        {"LI R4,1", "FOO R6", "FOO R1", "XRET"},
        {"FOOD R1", "BAR R2", "BAR R2", "XRET"},
    };
    for (const std::vector<std::string>& body : bodies) {
        Engine swept(body);
        swept.Sweep(table);
        Engine every(body);
        TryEveryRuleInOrder(every, table);
        EXPECT_EQ(swept.Body(), every.Body()) << body.front();
        EXPECT_EQ(swept.optim().peephole->attempts, every.optim().peephole->attempts) << body.front();
    }
    // Rule 2 matches "LI R4,1" together with "FOO R6" and leaves the position on the second of
    // them, so the next line tried is "FOO R1", which rule 0 turns into "LI R1,0".
    Engine engine({"LI R4,1", "FOO R6", "FOO R1", "XRET"});
    engine.Sweep(table);
    EXPECT_EQ(engine.Body(), (std::vector<std::string>{"_f", "LI R4,2", "FOO R6", "LI R1,0", "XRET"}));
}

// The lines a rule looks for, its variables given texts: a "!" variable a conditional jump, any
// other a name of its own (a register where it names the first operand), the same each time.
std::vector<std::string> InstantiatedFind(const CompiledRule& rule) {
    // The keys are views into rule.texts, which is not changed while this map lives.
    std::map<std::string_view, std::string> values;
    // Returns the text for one field. Literals come back unchanged; a variable gets its value at
    // its first use, chosen by the field it stands in there, and keeps it wherever it appears
    // again.
    const auto value = [&](uint8_t index, size_t field) -> std::string {
        const std::string_view text = rule.texts[index];
        if (!text.starts_with('%') && !text.starts_with('!'))
            return std::string(text);
        // The entry is inserted before its value is chosen, so values.size() already counts it. A
        // register variable that comes first gets R2, the sixth gets R7 and the seventh R1; R0 is
        // not handed out.
        auto [at, added] = values.try_emplace(text);
        if (added)
            at->second = text.starts_with('!') ? "JZ"
                         : field == 1          ? "LW"
                         : field == 2          ? "R" + std::to_string(1 + values.size() % 7)
                                               : "V" + std::to_string(values.size());
        return at->second;
    };
    std::vector<std::string> body;
    for (const RuleRecord& record : rule.find) {
        // Field 0 is the label, 1 the mnemonic and 2 to 4 the operands, with index 0 meaning that
        // the field is absent. A label becomes a line of its own, as in the other bodies here.
        if (record.fields[0] != 0)
            body.push_back(value(record.fields[0], 0));
        if (record.fields[1] == 0)
            continue;
        std::string line = value(record.fields[1], 1);
        if (record.fields[2] != 0)
            line += " " + value(record.fields[2], 2);
        if (record.fields[3] != 0)
            line += "," + value(record.fields[3], 3);
        // A third operand after a register pair or BP is a displacement, so it is joined with "+":
        // the fields LXI, R0, DR7 and 5 give "LXI R0,DR7+5". Elsewhere a comma separates it.
        if (record.fields[4] != 0) {
            const std::string second = value(record.fields[3], 3);
            line += (second.starts_with("DR") || second.starts_with("BP") ? "+" : ",") + value(record.fields[4], 4);
        }
        body.push_back(line);
    }
    body.emplace_back("XRET");
    return body;
}

// The sweep tries at a line only the rules its mnemonic and the shape of its first two lines
// admit: on the lines of each built-in rule it must write and count what trying every rule in
// order writes, and the rules must find their own lines.
TEST(PeepholeEngine, SweepsOfTheBuiltInTablesSkipOnlyRulesThatCannotMatch) {
    for (int n = 0; n < PeepholeTableCount; ++n) {
        const RuleTable& table = PeepholeTable(n);
        const std::vector<CompiledRule>& rules = table.Rules();
        size_t changed = 0;
        for (const CompiledRule& rule : rules) {
            const std::vector<std::string> body = InstantiatedFind(rule);
            Engine swept(body);
            // Taken from the engine rather than from `body`, so that both sides of the later
            // comparison include "_f" and have the same form.
            const std::vector<std::string> before = swept.Body();
            swept.Sweep(table);
            Engine every(body);
            TryEveryRuleInOrder(every, table);
            EXPECT_EQ(swept.Body(), every.Body()) << table.Name() << "\n" << test::Joined(body);
            EXPECT_EQ(swept.optim().peephole->attempts, every.optim().peephole->attempts) << table.Name() << "\n"
                                                                                          << test::Joined(body);
            changed += swept.Body() != before ? 1 : 0;
        }
        // Two sweeps that match nothing would agree as well. This bound makes sure that the
        // generated lines really exercise the table: with 4 rules, at least 3 of the bodies must
        // be changed.
        EXPECT_GT(changed, rules.size() / 2) << table.Name();
    }
}

TEST(PeepholeEngine, RuleFaultsAreFoundWhenCompiling) {
    // Each line adds two new texts, a register and a variable, while LI is shared, so this many
    // lines go well past the limit.
    std::vector<std::string> many;
    for (int n = 0; n <= static_cast<int>(MaxRuleTexts); ++n)
        many.push_back(" LI R" + std::to_string(n) + ",%V" + std::to_string(n));
    struct Case {
        const char* fault;
        RuleText rule;
    };
    // New labels may appear only in a replacement, and a replacement may use only variables bound
    // by the lines to find. The faults are compared word for word, so rewording a message in
    // CompileRule means changing it here.
    const std::vector<Case> cases = {
        {"no line to find", {{}, {" LI R0,1"}}},
        {"the new label #N in a line to find", {{" JZ #N"}, {}}},
        {"the variable %M is not bound by the lines to find", {{" JZ %L"}, {" JNZ %M"}}},
        {"the variable !C is not bound by the lines to find", {{" JZ %L"}, {" !C %L"}}},
        {"more than 255 field texts", {many, {}}},
    };
    for (const Case& c : cases) {
        CompiledRule rule;
        std::string error;
        EXPECT_FALSE(CompileRule(c.rule, rule, error)) << c.fault;
        EXPECT_EQ(error, c.fault);
    }
    // 255 texts still fit: LI, and R0..R126 with their variables.
    many.resize(127);
    CompiledRule rule;
    std::string error;
    EXPECT_TRUE(CompileRule({many, {}}, rule, error)) << error;
    // LI plus 127 registers and 127 variables make 255 texts. Entry 0 is taken by the absent
    // field, hence 256, which is as much as a one-byte index can reach.
    EXPECT_EQ(rule.texts.size(), 256u);
    // A table keeps the rules that compile and lists the others.
    const RuleTable table("mini", {{{" LI R0,1"}, {}}, {{}, {}}, {{" LI R0,2"}, {}}});
    // A faulty rule leaves no gap: the third rule moves up to index 1 in Rules(), while the fault
    // message counts from 1 in the table as written.
    EXPECT_EQ(table.Rules().size(), 2u);
    EXPECT_EQ(table.Faults(), std::vector<std::string>{"rule 2: no line to find"});
}

TEST(PeepholeEngine, RuleFilesAreReadLineByLine) {
    std::vector<RuleText> rules;
    std::string error;
    // Only the sign is removed, so the blank after it stays and marks an instruction, while "-%X"
    // gives a label line. An empty line ends a rule, and the carriage return at the end of the
    // last line must not reach its text.
    ASSERT_TRUE(ParseRuleFile("# comment\n- JZ %X\n- LJMP %L\n-%X\n+ JNZ %L\n+%X\n\n- SXSP 0\r\n", rules, error))
        << error;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].find, (std::vector<std::string>{" JZ %X", " LJMP %L", "%X"}));
    EXPECT_EQ(rules[0].replace, (std::vector<std::string>{" JNZ %L", "%X"}));
    EXPECT_EQ(rules[1].find, std::vector<std::string>{" SXSP 0"});
    EXPECT_TRUE(rules[1].replace.empty());
    EXPECT_FALSE(ParseRuleFile("- LI R0,1\n LI R0,2\n", rules, error));
    EXPECT_EQ(error, "line 2: a rule line begins with \"-\" or \"+\"");
    // Without an empty line in between, a "-" after a "+" is a fault and does not begin a new
    // rule.
    EXPECT_FALSE(ParseRuleFile("- LI R0,1\n+ LI R0,2\n- LI R0,3\n", rules, error));
    EXPECT_EQ(error, "line 3: a line to find after a replacement line");
}

TEST(PeepholeEngine, TheBuiltInTablesCompileWithTheirRuleCounts) {
    // Indexed by table number. A rule added to or removed from a built-in table needs its count
    // changed here; one that no longer compiles is dropped from Rules() and shows up in Faults().
    const std::array<size_t, PeepholeTableCount> counts = {9, 11, 20, 4, 39, 56, 69, 20, 65};
    for (int n = 0; n < PeepholeTableCount; ++n) {
        const RuleTable& table = PeepholeTable(n);
        EXPECT_EQ(table.Faults(), std::vector<std::string>()) << table.Name();
        EXPECT_EQ(table.Rules().size(), counts[static_cast<size_t>(n)]) << table.Name();
    }
}

TEST(PeepholeEngine, TableT8WritesTheChipsOwnSwap) {
    // The second argument selects a Cxxx chip, which the fusion step further down is meant for.
    Engine engine({"$XCALL __swap$R1R0$R2R3R4R5R6R7", "XRET"}, true);
    engine.Sweep(PeepholeTable(8));
    EXPECT_EQ(engine.Body(), (std::vector<std::string>{"_f", "SWAP R0", "XRET"}));
    // The fusion then names the pair, as the assembler wants it.
    FuseRegisterPairs(*engine.optim().current, engine.optim().facts, engine.optim().services);
    EXPECT_EQ(engine.Body(), (std::vector<std::string>{"_f", "SWAP DR0", "XRET"}));
}

// The even register holds the low half and the odd one above it the high half, in whichever order
// they are loaded. R4 = 65535 and R5 = -2 give 0xFFFEFFFF, which is -65537. R1 with R2 is no pair,
// and symbols or byte registers do not count.
TEST(PeepholeEngine, RegisterPairLoadsOfNumbers) {
    struct Case {
        const char* first;
        const char* second;
        bool pair;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {"LI R0,-1", "LI R1,-1", true, -1},        {"LI R1,-1", "LI R0,-1", true, -1},
        {"LI R0,5", "LI R1,0", true, 5},           {"LI R2,1", "LI R3,2", true, 0x20001},
        {"LI R4,65535", "LI R5,-2", true, -65537}, {"LI R6,0", "LI R7,32768", true, static_cast<int32_t>(0x80000000u)},
        {"LI R1,1", "LI R2,1", false, 0},          {"LI R0,1", "LI R0,2", false, 0},
        {"LI R0,_a", "LI R1,0", false, 0},         {"LI R0L,1", "LI R1,0", false, 0},
    };
    for (const Case& c : cases) {
        Engine engine({c.first, c.second, "XRET"}, true);
        int32_t value = 0;
        EXPECT_EQ(engine.optim().facts.IsRegisterPairLi(1, value), c.pair) << c.first << "; " << c.second;
        // The value is compared only for a pair; without one it carries no meaning.
        if (c.pair) {
            EXPECT_EQ(value, c.value) << c.first << "; " << c.second;
        }
    }
}

// With BP the even register must use the lower offset, as in R0 at BP-3 and R1 at BP-2, in either
// order of lines; the DP cases have it at the higher one. Different bases, registers such as R1
// and R2, or a load beside a store make no pair.
TEST(PeepholeEngine, RegisterPairsAreLockedForThePasses) {
    struct Case {
        std::vector<std::string> lines;
        bool locked;
    };
    const std::vector<Case> cases = {
        {{"LX R0,DP0+R1+1", "LX R1,DP0+R1"}, true},  {{"STX R2,DP1+R3+1", "STX R3,DP1+R3"}, true},
        {{"LX R0,DP0+R1+1", "LX R1,DP1+R1"}, false}, {{"LX R1,DP0+R1+1", "LX R2,DP0+R1"}, false},
        {{"LXS R0,BP-3", "LXS R1,BP-2"}, true},      {{"STXS R3,BP+5", "STXS R2,BP+4"}, true},
        {{"LXS R0,BP-3", "LXS R1,BP-4"}, false},     {{"LXS R0,BP-3", "STXS R1,BP-2"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> body = c.lines;
        body.push_back("XRET");
        Engine engine(body, true);
        LockRegisterPairs(*engine.optim().current, engine.optim().facts);
        // Both lines are locked or neither is: locking just one would let a pass move or change
        // half of the pair. The XRET behind them must stay unlocked.
        EXPECT_EQ(engine.LineAt(1).locked, c.locked) << c.lines[0];
        EXPECT_EQ(engine.LineAt(2).locked, c.locked) << c.lines[0];
        EXPECT_FALSE(engine.LineAt(3).locked);
    }
}

} // namespace
} // namespace qor

// The Kyv expression evaluator as the front parts of a run take it: arithmetic, relocatable
// values, names, registers, the old syntax and the depth bound, and the reports each makes.
#include "support/KyvFrontParts.h"

#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvNesting.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace qor::test {
namespace {

// Runs expressions through the evaluator as wired into the front parts and checks the value, the
// kind, the relocation name and the reports. Eval sets up the parts and symbols, and
// RunExpressionCases feeds it tables for the current and the old syntax. Problems with names go to
// the lexer's statement message instead of the reporter, so the name and lone operand tests read
// that too. Later tests compare the evaluator's short paths with its full one, bound the nesting
// depth and look up symbols whose definitions are still text.
constexpr uint32_t Area1 = 0x80010000; // a relocatable area
constexpr uint32_t Area2 = 0x80020000;

// The front parts of a run with a few symbols of every kind. Each case gets its own, since a
// report is attached to the current line once only.
struct Eval {
    // Owns the parts that the references below name, so it must be declared first. A copied Eval
    // would still refer to the parts of the one it was copied from, so use each where it is built.
    KyvFrontParts front;
    KyvModuleSwitches& switches = front.switches;
    KyvStatementLexer& lexer = front.lexer;
    KyvDiagnostics& reporter = front.reporter;
    KyvSymbolTable& symbols = front.symbols;
    KyvExpressionEvaluator& evaluator = front.evaluator;
    int32_t value = 0;
    uint32_t kind = 0;

    explicit Eval(const char* chip = "QOR_GENERIC") : front(chip) {
        // The generic option is set only for the default chip name, so a named chip runs as a
        // specific target.
        front.options.genericTarget = std::string(chip) == "QOR_GENERIC";
        Define("LABEL", 0x100, Area1);
        Define("LABEL2", 0x140, Area1);
        Define("OTHER", 0x10, Area2);
        Define("EXT", 0, SymbolFlag::External);
        Define("VAR", 5, SymbolFlag::Absolute);
        Define("R3", 3, SymbolFlag::PredefinedRegister);
    }
    // Stores a finished word and flags straight in the records; DefineFromText, used further down,
    // stores text that is evaluated on first use.
    void Define(const char* name, int32_t word, uint32_t flags) { symbols.Records().Define(name, word, flags, 0); }
    bool Run(const std::string& source, bool rejectRegisterName = false) {
        return evaluator.Evaluate(KyvSourceLocation{}, source, value, kind, rejectRegisterName);
    }
    // Drops the severity, file and line in front of the message, so "!E /proj/src/main.s(1):
    // Division by zero" becomes "Division by zero". It relies on the first "): " being the one
    // that ends the location.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const std::string_view line : reporter.Lines())
            out.emplace_back(line.substr(line.find("): ") + 3));
        return out;
    }
    // Gives the last report, or an empty string when there is none, so an empty expectation in a
    // table means that nothing was reported at all. Earlier reports of the same run do not show
    // here.
    std::string Reported() const {
        const auto all = Messages();
        return all.empty() ? std::string() : all.back();
    }
};

// When ok is false, the value, kind and relocation are not compared, and the rows just fill them
// with zeros and an empty name.
struct ExpressionCase {
    const char* text;
    bool ok;
    int32_t value;
    uint32_t kind;
    const char* relocation;
    const char* reported;
};

// Each row gets a new Eval, so its reports, statement message and relocation cannot come from the
// row before.
void RunExpressionCases(const std::vector<ExpressionCase>& cases, bool oldSyntax) {
    for (const ExpressionCase& c : cases) {
        Eval e;
        e.evaluator.SetOldSyntax(oldSyntax);
        EXPECT_EQ(e.Run(c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(e.value, c.value) << c.text;
            EXPECT_EQ(e.kind, c.kind) << c.text;
            EXPECT_EQ(e.evaluator.RelocationName(), c.relocation) << c.text;
        }
        // Checked for accepted rows too, because an expression can succeed and still report, as
        // EXT-EXT does.
        EXPECT_EQ(e.Reported(), c.reported) << c.text;
    }
}

constexpr int32_t Min = std::numeric_limits<int32_t>::min();

// Results wrap in 32 bits, also where the processor's own division could trap: the smallest value
// divided by -1 stays the smallest, with remainder 0. Shift counts are taken modulo 32, so 1<<-1
// shifts by 31 and -1>>40 by 8. Note that 1||0&&0 is 0: && and || share one class and group from
// the left, as (1||0)&&0, where C would give 1. 1~2 fails without a report.
TEST(Asm16Expression, AbsoluteArithmetic) {
    RunExpressionCases(
        {
            {"1+2*3", true, 7, 1, "", ""},
            {"10-4-3", true, 3, 1, "", ""},
            {"2*(3+4)", true, 14, 1, "", ""},
            {"((2))*((3))", true, 6, 1, "", ""},
            {"(1", false, 0, 0, "", "Missing right parenthesis"},
            {"1<<4", true, 16, 1, "", ""},
            {"-16>>2", true, -4, 1, "", ""},
            {"1<<33", true, 2, 1, "", ""},
            {"1<<32", true, 1, 1, "", ""},
            {"-1>>40", true, -1, 1, "", ""},
            {"1<<-1", true, Min, 1, "", ""},
            {"+5", true, 5, 1, "", ""},
            {"7/0", false, 0, 0, "", "Division by zero"},
            {"7%%0", false, 0, 0, "", "Division by zero"},
            {"-7/2", true, -3, 1, "", ""},
            {"-7%%2", true, -1, 1, "", ""},
            {"080000000H/-1", true, Min, 1, "", ""},
            {"080000000H%%-1", true, 0, 1, "", ""},
            // The decimal literal is clamped to 2147483647 before it is negated.
            {"-2147483648", true, -2147483647, 1, "", ""},
            {"-2147483648/-1", true, 2147483647, 1, "", ""},
            {"(-2147483647-1)/-1", true, Min, 1, "", ""},
            {"2147483647+1", true, Min, 1, "", ""},
            {"65536*65536", true, 0, 1, "", ""},
            {"-(080000000H)", true, Min, 1, "", ""},
            {"1==1", true, 1, 1, "", ""},
            {"1!=1", true, 0, 1, "", ""},
            {"-1<1", true, 1, 1, "", ""},
            {"2<=1", true, 0, 1, "", ""},
            {"3>=3", true, 1, 1, "", ""},
            {"1&&0", true, 0, 1, "", ""},
            {"0||2", true, 1, 1, "", ""},
            {"6&3|8", true, 10, 1, "", ""},
            {"6^3", true, 5, 1, "", ""},
            {"1+2==3&&4>3", true, 1, 1, "", ""},
            {"~0", true, -1, 1, "", ""},
            {"!0", true, 1, 1, "", ""},
            {"!5", true, 0, 1, "", ""},
            {"'41'+1", true, 0x42, 1, "", ""},
            {"0EE00E0E0H+(0EE00E0E0H)", true, int32_t(0xDC01C1C0), 1, "", ""},
            {"VAR", true, 5, 1, "", ""},
            {"VAR@iram", true, 5, 0x11, "", ""},
            {"1~2", false, 0, 0, "", ""},
            // Operators of one class group from the left; the lowest class splits first.
            {"1||0&&0", true, 0, 1, "", ""},
            {"8-2-1<<1", true, 10, 1, "", ""},
            {"2*3%%4", true, 2, 1, "", ""},
            {"1<2==1", true, 1, 1, "", ""},
            {"(1+1)*(2+1)-(4/2)", true, 4, 1, "", ""},
        },
        false);
}

// The kind holds the scale factor minus one from bit 8 up, plus 0x8000 for a division: LABEL*16
// adds 0xF00, and LABEL>>1 adds 0x100 and 0x8000. Only one scaling is allowed, so (LABEL/2)<<1 is
// refused even though the two would cancel. A negative count is refused on a relocatable value,
// while on an absolute one it is taken modulo 32. Using an external also sets its Referenced flag
// in the kind.
TEST(Asm16Expression, RelocatableValues) {
    RunExpressionCases(
        {
            {"LABEL+2", true, 0x102, Area1, "LABEL", ""},
            {"2+LABEL", true, 0x102, Area1, "LABEL", ""},
            {"LABEL-2", true, 0xFE, Area1, "LABEL", ""},
            {"(LABEL+4)-1", true, 0x103, Area1, "LABEL", ""},
            {"LABEL2-LABEL", true, 0x40, 1, "", ""},
            {"LABEL+LABEL2", false, 0, 0, "", "Not a relocatable or absolute expression"},
            {"LABEL-OTHER", false, 0, 0, "", "Not a relocatable or absolute expression"},
            {"5-LABEL", false, 0, 0, "", "Not a relocatable or absolute expression"},
            {"LABEL*2", true, 0x200, Area1 | 0x100, "LABEL", ""},
            {"LABEL/4", true, 0x40, Area1 | 0x300 | 0x8000, "LABEL", ""},
            {"LABEL<<3", true, 0x800, Area1 | 0x700, "LABEL", ""},
            {"LABEL>>1", true, 0x80, Area1 | 0x100 | 0x8000, "LABEL", ""},
            {"LABEL*16", true, 0x1000, Area1 | 0xF00, "LABEL", ""},
            {"LABEL<<5", false, 0, 0, "", "Out of range relocation shift [0..4]"},
            {"LABEL<<-1", false, 0, 0, "", "Out of range relocation shift [0..4]"},
            {"LABEL*17", false, 0, 0, "", "Out of range relocation multiply/divide [1..16]"},
            {"LABEL*-2", false, 0, 0, "", "Out of range relocation multiply/divide [1..16]"},
            {"(LABEL*2)*2", false, 0, 0, "", "Relocatable symbol already multiplied/divided"},
            {"(LABEL/2)<<1", false, 0, 0, "", "Relocatable symbol already multiplied/divided"},
            {"LABEL*0", true, 0, 1, "", ""},
            {"LABEL/0", false, 0, 0, "", "Division by zero"},
            {"LABEL*1", true, 0x100, Area1, "LABEL", ""},
            {"LABEL/1", true, 0x100, Area1, "LABEL", ""},
            {"LABEL<<0", true, 0x100, Area1, "LABEL", ""},
            {"LABEL%%2", false, 0, 0, "", "modulo on relocatable symbol"},
            {"4/LABEL", false, 0, 0, "", "Cannot multiply/divide by relocatable value"},
            {"1<<LABEL", false, 0, 0, "", "Cannot shift by relocatable value"},
            {"LABEL&1", false, 0, 0, "", "Logical operations not allowed on relocatable symbols"},
            {"LABEL&&1", false, 0, 0, "", "Boolean operations not allowed on relocatable symbols"},
            {"LABEL<LABEL2", false, 0, 0, "", "Cannot compare external symbols"},
            {"LABEL==5", false, 0, 0, "", "Cannot compare symbols in different segments"},
            {"~LABEL", false, 0, 0, "", "Cannot apply '~' unary operator on relocatable symbol"},
            {"-LABEL", false, 0, 0, "", "Cannot apply '-' unary operator on relocatable symbol"},
            {"EXT+4", true, 4, SymbolFlag::External | SymbolFlag::Referenced, "EXT", ""},
            {"EXT-EXT", true, 0, 1, "", "Cannot subtract externals"},
        },
        false);
}

// One Eval serves several runs here, so the order matters: each statement message is read before
// the next run can replace it.
TEST(Asm16Expression, NamesAndRegisters) {
    Eval e;
    EXPECT_FALSE(e.Run("R3", true));
    EXPECT_EQ(e.lexer.StatementMessage(), "R3: Illegal use of register in an expression");
    EXPECT_TRUE(e.Run("R3", false));
    EXPECT_TRUE(e.Run("R3+1"));
    EXPECT_EQ(e.value, 4);
    // Adding a constant keeps the register kind, and that sum brings the warning; R3 alone is
    // accepted without one.
    EXPECT_EQ(e.kind, SymbolFlag::PredefinedRegister);
    EXPECT_EQ(e.Reported(), "Expression includes register address. Is this the intent ?");
    EXPECT_FALSE(e.Run("VAR@XRAM"));
    EXPECT_EQ(e.lexer.StatementMessage(), "VAR: Undefined symbol");
    EXPECT_FALSE(e.Run("NOPE*2"));
    EXPECT_EQ(e.lexer.StatementMessage(), "NOPE: Undefined symbol");
    EXPECT_FALSE(e.Run(""));
    EXPECT_EQ(e.lexer.StatementMessage(), "Empty expression");
    // The empty group leaves the same message as the empty text above, so without clearing, the
    // next check could pass on the old message.
    e.lexer.ClearStatementMessage();
    EXPECT_FALSE(e.Run("()"));
    EXPECT_EQ(e.lexer.StatementMessage(), "Empty expression");
    // The failures above set only the statement message. The register report is a warning, so the
    // error count stays at 0.
    EXPECT_EQ(e.reporter.ErrorCount(), 0);

    // Cxxx chips address their registers on purpose: no warning there.
    Eval c("QORC220");
    EXPECT_TRUE(c.Run("R3+1"));
    EXPECT_TRUE(c.Messages().empty());
}

// A lone literal or name: the value, kind, relocation and statement message must be the ones
// an operand inside a longer expression gets. Each case runs after a relocatable name, so a
// relocation left over from the previous expression shows.
TEST(Asm16Expression, LoneOperands) {
    // Unlike ExpressionCase, this holds the statement message, since these rows expect nothing
    // from the reporter.
    struct Lone {
        const char* text;
        bool rejectRegisterName;
        bool ok;
        int32_t value;
        uint32_t kind;
        const char* relocation;
        const char* statementMessage;
    };
    // '4142434445' is too long for a literal and is then looked up as a name, hence its undefined
    // symbol message. R9 has no definition here, so it is undefined rather than an illegal
    // register. 0x without digits is 0, and 1.2.5 reads as 1.2, which is 0x999999 after scaling by
    // 2 to the 23rd and dropping the fraction.
    const std::vector<Lone> cases = {
        {"5", false, true, 5, 1, "", ""},
        {"0x1F", false, true, 31, 1, "", ""},
        {"0x", false, true, 0, 1, "", ""},
        {"1FH", false, true, 31, 1, "", ""},
        {"0b101", false, true, 5, 1, "", ""},
        {"101B", false, true, 5, 1, "", ""},
        {"4294967297", false, true, 2147483647, 1, "", ""},
        {"0.5", false, true, 0x400000, 1, "", ""},
        {"1.2.5", false, true, 0x999999, 1, "", ""},
        {"'4142'", false, true, 0x4142, 1, "", ""},
        {"'414'", false, true, 0, 1, "", "String format"},
        {"'4142434445'", false, false, 0, 0, "", "'4142434445': Undefined symbol"},
        {"12AB", false, false, 0, 0, "", "12AB: Undefined symbol"},
        {"VAR", false, true, 5, 1, "", ""},
        {"LABEL", false, true, 0x100, Area1, "LABEL", ""},
        {"EXT", false, true, 0, SymbolFlag::External | SymbolFlag::Referenced, "EXT", ""},
        {"VAR@IRAM", false, true, 5, 0x11, "", ""},
        {"LABEL@iram", false, true, 0x100, Area1 | SymbolFlag::InternalRam, "LABEL", ""},
        {"VAR@XRAM", false, false, 0, 0, "", "VAR: Undefined symbol"},
        {"@IRAM", false, false, 0, 0, "", "@IRAM: Undefined symbol"},
        {"NOPE", false, false, 0, 0, "", "NOPE: Undefined symbol"},
        {"$", false, false, 0, 0, "", "$: Undefined symbol"},
        {"R3", false, true, 3, SymbolFlag::PredefinedRegister, "", ""},
        {"R3", true, false, 0, 0, "", "R3: Illegal use of register in an expression"},
        {"R9", true, false, 0, 0, "", "R9: Undefined symbol"},
        {"+LABEL", false, true, 0x100, Area1, "LABEL", ""},
    };
    for (const Lone& c : cases) {
        Eval e;
        // Leaves OTHER as the relocation name, which the rows with an empty relocation must not
        // show.
        ASSERT_TRUE(e.Run("OTHER"));
        EXPECT_EQ(e.Run(c.text, c.rejectRegisterName), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(e.value, c.value) << c.text;
            EXPECT_EQ(e.kind, c.kind) << c.text;
            EXPECT_EQ(e.evaluator.RelocationName(), c.relocation) << c.text;
        }
        // Compared for accepted rows as well: '414' succeeds with the value 0 and still leaves its
        // message.
        EXPECT_EQ(e.lexer.StatementMessage(), c.statementMessage) << c.text;
        EXPECT_TRUE(e.Messages().empty()) << c.text;
    }

    // A value token written back for a group reads as the value, kind and relocation it holds.
    Eval e;
    int32_t value = 0;
    uint32_t kind = 0;
    // The token has three fields split by semicolons: the value in hex with its H suffix, the
    // relocation name, and the kind in hex without a suffix. 80010000 therefore reads back as
    // Area1.
    ASSERT_TRUE(e.evaluator.EvaluateScanned(KyvSourceLocation{}, "0100H;LABEL;80010000", value, kind));
    EXPECT_EQ(value, 0x100);
    EXPECT_EQ(kind, Area1);
    EXPECT_EQ(e.evaluator.RelocationName(), "LABEL");
    EXPECT_EQ(e.evaluator.RelocationKind(), Area1);
}

// A field that is one name skips the walk for operators and groups, and source text that
// lexing gives unchanged skips the lexer. Whatever the text, each must give what the full way
// gives: value, kind, relocation, statement message, reports, and the marks the look-up leaves
// on the record (a referenced external, a deferred definition evaluated or kept). Each runs
// after a relocatable name, so a relocation left over shows.
TEST(Asm16Expression, PlainNamesEvaluateAsTheFullExpression) {
    // Holds only the starting conditions and no expected results, since the full way supplies
    // those when the test runs.
    struct Named {
        const char* text;
        bool rejectRegisterName = false;
        bool keepCase = false;
        int depth = 0;       // the nesting depth the evaluation starts at
        bool recent = false; // the name was looked up just before, so the table finds it without a search
    };
    // Depths of MaxNesting - 1 and MaxNesting fall on either side of the bound, so a short way
    // that does not count its level the same way gives a different outcome. The recent rows repeat
    // names after a look-up, because the table may then find them by another path. The spaced and
    // lower-case texts are there for the choice between lexing and skipping the lexer.
    const std::vector<Named> cases = {
        {"R3"},
        {"R3", true},
        {"r3", false, true},
        {"r3", true, true},
        {"R9", true},
        {"R5"},
        {"R5", true},
        {"LABEL"},
        {"LABEL2"},
        {"_local_1"},
        {"EXT"},
        {"VAR"},
        {"TWICE"},
        {"BROKEN"},
        {"CYCLE"},
        {"NOPE"},
        {"label", false, true},
        {"PROG:SYM"},
        {"PROG:"},
        {"VAR", false, false, kyv::MaxNesting - 1},
        {"VAR", false, false, kyv::MaxNesting},
        {"TWICE", false, false, kyv::MaxNesting - 1},
        {"+2"},
        {"1 + LABEL"},
        {"label+1", false, true},
        {"+2", false, false, kyv::MaxNesting - 1},
        {"+2", false, false, kyv::MaxNesting},
        {"'AB'"},
        {"1  +2"},
        {"R3", false, false, 0, true},
        {"R3", true, false, 0, true},
        {"R5", false, false, 0, true},
        {"LABEL", false, false, 0, true},
        {"EXT", false, false, 0, true},
        {"VAR", false, false, 0, true},
        {"VAR", false, false, kyv::MaxNesting - 1, true},
        {"VAR", false, false, kyv::MaxNesting, true},
        {"TWICE", false, false, 0, true},
    };
    // The full way and its short one: EvalExpression and EvaluateLexed for a scanned field; the
    // lexer then EvaluateLexed, and Evaluate, for source text.
    enum class Way { Full, Plain, LexedSource, Source };
    // Gathers what an evaluation can leave behind, on the evaluator, the lexer, the reporter and
    // the symbol record, so that two ways can be compared field by field.
    struct Outcome {
        bool ok = false;
        int32_t value = 0;
        uint32_t kind = 0;
        std::string relocation;
        uint32_t relocationKind = 0;
        std::string statementMessage;
        std::vector<std::string> reports;
        uint32_t recordFlags = 0;
        std::string recordDeferred;
    };
    // Builds a new Eval for each call. Looking up a deferred symbol can change its record, so
    // sharing one would let the first way alter what the second one finds.
    const auto run = [](const Named& c, Way way) {
        Eval e;
        e.Define("_local_1", 0x20, Area2);
        // A register name given a new value by SET.
        e.Define("R5", 9, SymbolFlag::Absolute | SymbolFlag::Redefinable);
        // Three deferred definitions: TWICE evaluates to 10, BROKEN names an undefined symbol, and
        // CYCLE refers to itself. The text is only stored at this point, so all three are
        // accepted.
        EXPECT_TRUE(e.symbols.DefineFromText(KyvSourceLocation{}, "TWICE", "VAR*2", false));
        EXPECT_TRUE(e.symbols.DefineFromText(KyvSourceLocation{}, "BROKEN", "NOPE+1", false));
        EXPECT_TRUE(e.symbols.DefineFromText(KyvSourceLocation{}, "CYCLE", "CYCLE", true));
        // Set after the definitions, so the symbols are stored alike for all cases and only the
        // evaluation sees the switch.
        e.switches.keepCase = c.keepCase;
        EXPECT_TRUE(e.Run("OTHER"));
        if (c.recent)
            e.symbols.Records().Lookup(c.text);
        // NestingDepth gives access to the lexer's own counter. It is raised only after OTHER has
        // been evaluated, since that run has to succeed at the normal depth.
        e.lexer.NestingDepth() = c.depth;
        Outcome out;
        std::string lexed = c.text;
        switch (way) {
        case Way::Full:
            out.ok = e.evaluator.EvalExpression(KyvSourceLocation{}, c.text, out.value, out.kind, c.rejectRegisterName);
            break;
        case Way::Plain:
            out.ok = e.evaluator.EvaluateLexed(KyvSourceLocation{}, c.text, out.value, out.kind, c.rejectRegisterName);
            break;
        case Way::LexedSource:
            // LexLine rewrites the string in place, so the evaluator gets the lexed text here,
            // while the Source way passes the raw text and lexes it when needed.
            e.lexer.LexLine(lexed, true);
            out.ok = e.evaluator.EvaluateLexed(KyvSourceLocation{}, lexed, out.value, out.kind, c.rejectRegisterName);
            break;
        case Way::Source:
            out.ok = e.evaluator.Evaluate(KyvSourceLocation{}, c.text, out.value, out.kind, c.rejectRegisterName);
            break;
        }
        // Brings the counter back to 0, so that the raised depth ends with the evaluation under
        // test.
        e.lexer.NestingDepth() = 0;
        out.relocation = e.evaluator.RelocationName();
        out.relocationKind = e.evaluator.RelocationKind();
        out.statementMessage = e.lexer.StatementMessage();
        out.reports = e.Messages();
        // Looks the record up by the whole case text. Where no record has that text, as for an
        // expression, the flags and deferred text keep their defaults in both outcomes.
        if (const SymbolRecord* record = e.symbols.Records().Lookup(c.text)) {
            out.recordFlags = record->flags;
            out.recordDeferred = record->deferredExpression;
        }
        return out;
    };
    for (const Named& c : cases) {
        // Each pair compares ways that take the same kind of input: already lexed text for Full
        // and Plain, source text for LexedSource and Source.
        for (const auto& [fullWay, shortWay] : {std::pair{Way::Full, Way::Plain}, {Way::LexedSource, Way::Source}}) {
            // The way is printed as its enum number, so a failure shows 1 for Plain and 3 for
            // Source.
            SCOPED_TRACE(std::string(c.text) + " at depth " + std::to_string(c.depth) + " by way " +
                         std::to_string(static_cast<int>(shortWay)));
            const Outcome full = run(c, fullWay);
            const Outcome plain = run(c, shortWay);
            EXPECT_EQ(plain.ok, full.ok);
            EXPECT_EQ(plain.value, full.value);
            EXPECT_EQ(plain.kind, full.kind);
            EXPECT_EQ(plain.relocation, full.relocation);
            EXPECT_EQ(plain.relocationKind, full.relocationKind);
            EXPECT_EQ(plain.statementMessage, full.statementMessage);
            EXPECT_EQ(plain.reports, full.reports);
            // The short way must leave the same marks on the record, such as Referenced on an
            // external, or later users of the symbol would see a difference.
            EXPECT_EQ(plain.recordFlags, full.recordFlags);
            EXPECT_EQ(plain.recordDeferred, full.recordDeferred);
        }
    }
}

// Single < and > are shifts here, = and # compare for equal and unequal, and the two-percent
// modulo is refused. A group loses its relocation, so -(LABEL) is the absolute -0x100 while -LABEL
// fails. LABEL-OTHER gives the absolute 0xF0 although the areas differ, which the current syntax
// refuses. Many refusals report nothing, so only the return value shows them.
TEST(Asm16Expression, OldSyntax) {
    RunExpressionCases(
        {
            {"2+3*4", true, 14, 1, "", ""},
            {"10-2+3", true, 11, 1, "", ""},
            {"-2+3", true, -5, 1, "", ""},
            {"8>1", true, 4, 1, "", ""},
            {"1<3", true, 8, 1, "", ""},
            {"1<33", true, 2, 1, "", ""},
            {"7=7", true, 1, 1, "", ""},
            {"7#7", true, 0, 1, "", ""},
            {"6&3|8", true, 10, 1, "", ""},
            {"(LABEL)+1", true, 0x101, 1, "", ""},
            {"(1-6)+2", true, -3, 1, "", ""},
            {"LABEL+1", true, 0x101, Area1, "LABEL", ""},
            {"1+LABEL", true, 0x101, Area1, "LABEL", ""},
            {"LABEL-OTHER", true, 0xF0, 1, "", ""},
            {"5-LABEL", false, 0, 0, "", ""},
            {"LABEL+LABEL", false, 0, 0, "", ""},
            {"LABEL*2", false, 0, 0, "", ""},
            {"-LABEL", false, 0, 0, "", ""},
            {"-(LABEL)", true, -0x100, 1, "", ""},
            {"7/0", false, 0, 0, "", "Division by zero"},
            {"080000000H/-1", true, Min, 1, "", ""},
            {"(1", false, 0, 0, "", "Missing right parenthesis"},
            {"NOPE", false, 0, 0, "", ""},
            {"'41'", true, 0x41, 1, "", ""},
            {"7%%2", false, 0, 0, "", ""},
        },
        true);
}

// The bound must let ordinary long expressions through: 300 additions evaluate to 301, while 5000
// additions or 3000 nested groups are refused.
TEST(Asm16Expression, DepthIsBounded) {
    std::string chain = "1";
    for (int i = 0; i < 300; ++i)
        chain += "+1";
    Eval ok;
    EXPECT_TRUE(ok.Run(chain));
    EXPECT_EQ(ok.value, 301);

    // Both syntaxes are run, since each must stop with the report before the input can exhaust the
    // stack.
    for (const bool oldSyntax : {false, true}) {
        std::string longChain = "1";
        for (int i = 0; i < 5000; ++i)
            longChain += "+1";
        std::string groups(3000, '(');
        groups += "1" + std::string(3000, ')');
        // A flat chain is tried as well as nested groups, because a long run of operators counts
        // towards the bound even without parentheses.
        for (const std::string& text : {longChain, groups}) {
            Eval e;
            e.evaluator.SetOldSyntax(oldSyntax);
            EXPECT_FALSE(e.Run(text));
            EXPECT_EQ(e.Reported(), "Expression too complex");
        }
    }
}

TEST(Asm16Expression, FrameHookGivesTheIntegerValue) {
    Eval e;
    // Symbols defined by EQU text are evaluated on first use through the frame's lookup.
    ASSERT_TRUE(e.symbols.DefineFromText(KyvSourceLocation{}, "TWICE", "VAR*2", false));
    // Lookup fills unsigned words, unlike Evaluate, which gives an int32_t value.
    uint32_t word = 0;
    uint32_t flags = 0;
    ASSERT_TRUE(e.symbols.Lookup(KyvSourceLocation{}, "TWICE", &word, &flags));
    EXPECT_EQ(word, 10u);
    // The deferred text evaluates to an absolute value, 5*2 = 10, so the flags come back as plain
    // 1.
    EXPECT_EQ(flags, 1u);
    ASSERT_TRUE(e.symbols.DefineFromText(KyvSourceLocation{}, "NEG", "-3", false));
    ASSERT_TRUE(e.symbols.Lookup(KyvSourceLocation{}, "NEG", &word, &flags));
    // The word carries -3 as 0xFFFFFFFD, so it is cast back to signed before the comparison.
    EXPECT_EQ(static_cast<int32_t>(word), -3);
}

} // namespace
} // namespace qor::test

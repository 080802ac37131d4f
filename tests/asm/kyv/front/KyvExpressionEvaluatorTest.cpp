// The Kyv expression evaluator and its number literals on their own: the lexer, the symbol table
// and the evaluator are built from a run state, a sink that keeps the reports and a fake symbol
// host, so no assembler is built and every report is seen where it is made.
#include "asm/kyv/front/KyvExpressionEvaluator.h"

#include "support/FakeKyvSymbolHost.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "common/ChipClasses.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

// Keeps the evaluator's reports in plain vectors so that the tests can compare their exact text.
// EvaluatorRig hands this sink to the evaluator, defines a fixed set of symbols and runs one
// expression, leaving the result in value and kind. Problems reach a test by two paths: reports
// made through the sink, and the statement message held by the lexer, which carries problems with
// names, empty expressions and malformed quoted literals. The sink only appends, so most tables
// build a new rig for each row.
class ListSink : public KyvDiagnosticSink {
public:
    void Error(const KyvSourceLocation& at, const std::string& message) override {
        errors.push_back(message);
        lines.push_back(at.lineIndex);
    }
    // The level goes in front of the text, so a level 2 warning "w" is kept as "2 w" and one
    // string comparison checks both.
    void Warning(const KyvSourceLocation& at, std::string_view message, int level) override {
        warnings.push_back(std::to_string(level) + " " + std::string(message));
        lines.push_back(at.lineIndex);
    }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // The line index of each report, errors and warnings in the order made.
    std::vector<int32_t> lines;
};

constexpr uint32_t Area1 = 0x80010000; // a relocatable area
// A second area lets a case cross areas: LABEL2-LABEL lies within Area1 and gives the absolute
// 0x40, while LABEL-OTHER is refused.
constexpr uint32_t Area2 = 0x80020000;

// Members are initialized in the order they are declared, so the lexer, the symbol table and the
// evaluator must stay below the parts passed to their constructors.
struct EvaluatorRig {
    // The default argument dereferences the look-up result, so the chip name must exist in the
    // chip table. Clear comes before the definitions, because clearing afterwards would take the
    // symbols away again.
    explicit EvaluatorRig(const CpuClass& chipClass = *FindChipClass("QORB620")) {
        chip.target.SetChip(chipClass);
        symbols.Clear();
        Define("LABEL", 0x100, Area1);
        Define("LABEL2", 0x140, Area1);
        Define("OTHER", 0x10, Area2);
        Define("EXT", 0, SymbolFlag::External);
        Define("VAR", 5, SymbolFlag::Absolute);
        Define("R3", 3, SymbolFlag::PredefinedRegister);
    }
    void Define(const char* name, int32_t word, uint32_t flags) { symbols.Records().Define(name, word, flags, 0); }
    // The result lands in the rig's own value and kind, so a second Run on the same rig overwrites
    // them; check them before running again.
    bool Run(const std::string& source, bool rejectRegisterName = false) {
        return evaluator.Evaluate(KyvSourceLocation{}, source, value, kind, rejectRegisterName);
    }

    KyvChipState chip;
    KyvModuleSwitches switches;
    KyvPassPosition position;
    Asm16Options options;
    KeywordTrie keywords;
    ListSink sink;
    FakeKyvSymbolHost host;
    KyvStatementLexer lexer{switches, position};
    KyvSymbolTable symbols{host, keywords, chip, switches, options};
    KyvExpressionEvaluator evaluator{chip, sink, lexer, symbols};
    int32_t value = 0;
    uint32_t kind = 0;
};

// Shift counts are taken modulo 32, so 1<<33 shifts by 1 and gives 2. Right shift keeps the sign,
// and division truncates towards zero, so -7/2 is -3 with remainder -1. The modulo operator is
// spelled with two percent signs; these are plain strings, not formats, so the evaluator sees both
// characters.
TEST(KyvExpressionEvaluator, ArithmeticGroupsFromTheLeftAndWrapsIn32Bits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"1+2*3", 7},
        {"10-4-3", 3},
        {"2*(3+4)", 14},
        {"1<<4", 16},
        {"-16>>2", -4},
        {"1<<33", 2},
        {"+5", 5},
        {"-7/2", -3},
        {"-7%%2", -1},
        {"!0", 1},
        {"!5", 0},
        {"~0", -1},
        {"3<4&&4<5", 1},
        {"0||0", 0},
        {"6&3|8", 10},
        {"5^1", 4},
        {"0x7FFFFFFF+1", std::numeric_limits<int32_t>::min()},
        {"2==2", 1},
        {"2!=2", 0},
        {"-1<0", 1},
        {"3>=3", 1},
        {"VAR*VAR", 25},
    };
    for (const Case& c : cases) {
        EvaluatorRig rig;
        EXPECT_TRUE(rig.Run(c.text)) << c.text;
        EXPECT_EQ(rig.value, c.value) << c.text;
        // Kind 1 marks an absolute result; a relocatable one would carry its area bits here
        // instead.
        EXPECT_EQ(rig.kind, 1u) << c.text;
        EXPECT_TRUE(rig.evaluator.RelocationName().empty()) << c.text;
        // The streamed text is evaluated only when the check fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(rig.sink.errors.empty()) << c.text << ": " << rig.sink.errors.front();
    }
}

// A scaled relocation records its factor in the kind as factor minus one, from bit 8 up, with
// 0x8000 added for a division. LABEL<<3 multiplies by 8 and so adds 0x700; LABEL/4 adds 0x300 and
// 0x8000. Factors 1 to 16 fit, which is why a shift stops at 4. A factor of 1 leaves the kind
// unchanged, and LABEL*0 becomes the absolute 0.
TEST(KyvExpressionEvaluator, RelocatableValuesKeepTheirSymbolOrAreRefusedWithTheirReport) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
        uint32_t kind;
        const char* relocation; // nullptr: not checked
        const char* error;      // the one error reported, or ""
    };
    const Case cases[] = {
        {"LABEL+2", true, 0x102, Area1, "LABEL", ""},
        {"2+LABEL", true, 0x102, Area1, "LABEL", ""},
        {"LABEL2-LABEL", true, 0x40, 1, "", ""},
        {"LABEL*2", true, 0x200, Area1 | 0x100, "LABEL", ""},
        {"LABEL/4", true, 0x40, Area1 | 0x300 | 0x8000, "LABEL", ""},
        {"LABEL<<3", true, 0x800, Area1 | 0x700, "LABEL", ""},
        {"LABEL*1", true, 0x100, Area1, "LABEL", ""},
        {"LABEL<<0", true, 0x100, Area1, "LABEL", ""},
        {"LABEL*0", true, 0, 1, nullptr, ""},
        {"(LABEL+4)-2", true, 0x102, Area1, "LABEL", ""},
        {"EXT-EXT", true, 0, 1, "", "Cannot subtract externals"},
        {"LABEL+LABEL2", false, 0, 0, nullptr, "Not a relocatable or absolute expression"},
        {"LABEL-OTHER", false, 0, 0, nullptr, "Not a relocatable or absolute expression"},
        {"2-LABEL", false, 0, 0, nullptr, "Not a relocatable or absolute expression"},
        {"LABEL<<5", false, 0, 0, nullptr, "Out of range relocation shift [0..4]"},
        {"LABEL*17", false, 0, 0, nullptr, "Out of range relocation multiply/divide [1..16]"},
        {"(LABEL*2)*2", false, 0, 0, nullptr, "Relocatable symbol already multiplied/divided"},
        {"LABEL/0", false, 0, 0, nullptr, "Division by zero"},
        {"7/0", false, 0, 0, nullptr, "Division by zero"},
        {"7%%0", false, 0, 0, nullptr, "Division by zero"},
        {"LABEL%%2", false, 0, 0, nullptr, "modulo on relocatable symbol"},
        {"2*LABEL", false, 0, 0, nullptr, "Cannot multiply/divide by relocatable value"},
        {"1<<LABEL", false, 0, 0, nullptr, "Cannot shift by relocatable value"},
        {"LABEL&1", false, 0, 0, nullptr, "Logical operations not allowed on relocatable symbols"},
        {"LABEL&&1", false, 0, 0, nullptr, "Boolean operations not allowed on relocatable symbols"},
        {"LABEL<LABEL2", false, 0, 0, nullptr, "Cannot compare external symbols"},
        {"LABEL<5", false, 0, 0, nullptr, "Cannot compare symbols in different segments"},
        {"~LABEL", false, 0, 0, nullptr, "Cannot apply '~' unary operator on relocatable symbol"},
        {"(1", false, 0, 0, nullptr, "Missing right parenthesis"},
    };
    for (const Case& c : cases) {
        EvaluatorRig rig;
        EXPECT_EQ(rig.Run(c.text), c.ok) << c.text;
        // A refused expression has no defined result here, so value and kind are compared only on
        // success.
        if (c.ok) {
            EXPECT_EQ(rig.value, c.value) << c.text;
            EXPECT_EQ(rig.kind, c.kind) << c.text;
        }
        if (c.relocation) {
            EXPECT_EQ(rig.evaluator.RelocationName(), c.relocation) << c.text;
        }
        // The whole list is compared, so a second report for the same expression fails the case
        // too. Success does not imply silence: EXT-EXT yields 0 and still reports an error.
        if (*c.error)
            EXPECT_EQ(rig.sink.errors, std::vector<std::string>{c.error}) << c.text;
        else
            EXPECT_TRUE(rig.sink.errors.empty()) << c.text;
    }
}

// These problems are left in the lexer's statement message and none of them reaches the sink. A
// memory suffix that does not match the symbol makes the name undefined, and the message then
// gives the name without its suffix.
TEST(KyvExpressionEvaluator, NamesLeaveTheirProblemInTheStatementMessage) {
    struct Case {
        const char* text;
        bool rejectRegisterName;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"NOWHERE+1", false, false, "NOWHERE: Undefined symbol"},
        {"VAR@XRAM", false, false, "VAR: Undefined symbol"},
        {"R3", true, false, "R3: Illegal use of register in an expression"},
        {"R3", false, true, ""},
        {"()", false, false, "Empty expression"},
    };
    for (const Case& c : cases) {
        EvaluatorRig rig;
        EXPECT_EQ(rig.Run(c.text, c.rejectRegisterName), c.ok) << c.text;
        EXPECT_EQ(rig.lexer.StatementMessage(), c.message) << c.text;
        EXPECT_TRUE(rig.sink.errors.empty()) << c.text;
    }
    // The counterpart of VAR@XRAM above: the IRAM suffix is accepted on an absolute symbol and
    // adds the InternalRam flag to its kind.
    EvaluatorRig rig;
    ASSERT_TRUE(rig.Run("VAR@IRAM"));
    EXPECT_EQ(rig.value, 5);
    EXPECT_EQ(rig.kind, SymbolFlag::Absolute | SymbolFlag::InternalRam);
}

TEST(KyvExpressionEvaluator, RegisterAddressWarningDependsOnTheChipRow) {
    // Every chip row warns but those of the Cxxx group, whose register addresses are ordinary
    // operands.
    int quietRows = 0;
    for (const CpuClass& row : ChipClasses()) {
        EvaluatorRig rig(row);
        ASSERT_TRUE(rig.Run("R3+1")) << row.name;
        EXPECT_EQ(rig.value, 4) << row.name;
        // Bit 0x10 of the class mask picks out the rows expected to stay quiet.
        if (row.classMask & 0x10) {
            ++quietRows;
            EXPECT_TRUE(rig.sink.warnings.empty()) << row.name;
        } else {
            // The leading 2 is the warning level that ListSink puts before the text.
            EXPECT_EQ(rig.sink.warnings,
                      std::vector<std::string>{"2 Expression includes register address. Is this the intent ?"})
                << row.name;
        }
    }
    // Without this check the test would still pass if no row had the bit, and the quiet branch
    // would go untested.
    EXPECT_GT(quietRows, 0);
}

// In the old syntax a leading minus takes in the sum after it, so -2+3 is -(2+3) = -5, while
// 10-2+3 still groups from the left to 11. A single > shifts right, so 8>1 is 4.
TEST(KyvExpressionEvaluator, OldSyntaxIsTheLexersSwitchAndReadsOneLevel) {
    EvaluatorRig rig;
    rig.evaluator.SetOldSyntax(true);
    // The switch is set through the evaluator and read back through the lexer, which shows that
    // the two share one setting.
    EXPECT_TRUE(rig.lexer.OldSyntax());
    struct Case {
        const char* text;
        int32_t value;
    };
    for (const Case& c : {Case{"2+3*4", 14}, Case{"10-2+3", 11}, Case{"-2+3", -5}, Case{"8>1", 4}}) {
        ASSERT_TRUE(rig.Run(c.text)) << c.text;
        EXPECT_EQ(rig.value, c.value) << c.text;
    }
    ASSERT_TRUE(rig.Run("(LABEL)+1"));
    // A group in the old syntax drops the relocation, so (LABEL)+1 comes out absolute although
    // LABEL is relocatable.
    EXPECT_EQ(rig.kind, 1u);
}

// A value written back into a line as text reads back as the same value, symbol and kind,
// even where the value is the undefined marker.
TEST(KyvExpressionEvaluator, ValueTextReadsBackAsTheValueItCarries) {
    struct Case {
        const char* name;
        int32_t value;
        uint32_t kind;
    };
    const Case cases[] = {{"LABEL", 0x102, Area1 | 0x100},
                          {"", -1, 1},
                          {"EXT", static_cast<int32_t>(0xEE00E0E0u), SymbolFlag::External},
                          {"", std::numeric_limits<int32_t>::min(), 0x41}};
    for (const Case& c : cases) {
        EvaluatorRig rig;
        // The conversion is static and needs no evaluator; only reading the text back does, and
        // that also sets the relocation name checked below.
        const std::string text = KyvExpressionEvaluator::ValueToText(c.name, c.value, c.kind);
        int32_t value = 0;
        uint32_t kind = 0;
        ASSERT_TRUE(rig.evaluator.TextToValue(text, value, kind)) << text;
        EXPECT_EQ(value, c.value) << text;
        EXPECT_EQ(kind, c.kind) << text;
        EXPECT_EQ(rig.evaluator.RelocationName(), c.name) << text;
        // The same text inside an expression is a group already evaluated.
        ASSERT_TRUE(rig.evaluator.EvaluateLexed(KyvSourceLocation{}, text + "+0", rig.value, rig.kind, false)) << text;
        // Adding 0 must change nothing, so a difference here means that the embedded text was not
        // taken as one finished operand.
        EXPECT_EQ(rig.value, c.value) << text;
    }
}

// Fractions are scaled by 2 to the 23rd: 0.5 gives 0x400000 and 1.0 gives 0x800000. At 256.0 the
// result is 2 to the 31st, which wraps to the smallest int32_t. Quoted literals hold hex digits,
// two to a byte, and at most four bytes fit. Out of range, hex wraps while decimal clamps.
TEST(KyvExpressionEvaluator, LiteralFormsTable) {
    struct Case {
        const char* token;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"0x1F", true, 0x1F},
        {"0X1f", true, 0x1F},
        {"1FH", true, 0x1F},
        {"0FFFFFFFFh", true, -1},
        {"0x100000000", true, 0}, // hex wraps in 32 bits
        {"0b101", true, 5},
        {"101B", true, 5},
        {"42", true, 42},
        {"-42", true, -42},
        {"3000000000", true, std::numeric_limits<int32_t>::max()}, // decimal clamps
        {"-3000000000", true, std::numeric_limits<int32_t>::min()},
        {"0.5", true, 0x400000},
        {"-0.25", true, -0x200000},
        {"1.0", true, 0x800000},
        {"256.0", true, std::numeric_limits<int32_t>::min()}, // beyond 32 bits as 1.23
        {"'4142'", true, 0x4142},
        {"'41424344'", true, 0x41424344},
        {"'4142434445'", false, 0}, // five bytes do not fit
        {"0x1G", false, 0},
        {"2B", false, 0},
        {"ABC", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        EvaluatorRig rig;
        // No row expects 12345, so a parse that reports success without storing a value is caught.
        int32_t value = 12345;
        EXPECT_EQ(rig.evaluator.ParseLiteral(c.token, value), c.ok) << c.token;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
}

// Random words written in every radix form read back as the C library reads them.
TEST(KyvExpressionEvaluator, LiteralRadixFormsAgreeWithTheCLibrary) {
    EvaluatorRig rig;
    // The fixed seed makes a run repeat the same words, so a failing token can be reproduced.
    std::mt19937 random(145);
    for (int i = 0; i < 2000; ++i) {
        // Shifting by 0 to 31 bits mixes short words with long ones; unshifted random words would
        // nearly all have seven or eight hex digits.
        const uint32_t word = random() >> (random() % 32);
        char hex[24];
        // The leading 0 makes the token start with a digit even when the word itself starts with A
        // to F.
        std::snprintf(hex, sizeof hex, "0%" PRIX32 "H", word);
        std::string binary;
        // Bits are taken from the lowest up and inserted at the front, so 5 becomes "101". Zero
        // never enters the loop, so the next statement supplies its single digit.
        for (uint32_t w = word; w != 0; w >>= 1)
            binary.insert(binary.begin(), static_cast<char>('0' + (w & 1)));
        binary = "0b" + (binary.empty() ? std::string("0") : binary);
        // The word is written as signed because decimal literals clamp: 0xFFFFFFFF must appear as
        // -1, since 4294967295 would read as 2147483647.
        const std::string decimal = std::to_string(static_cast<int32_t>(word));
        for (const std::string& token : {std::string(hex), binary, decimal}) {
            int32_t value = 0;
            ASSERT_TRUE(rig.evaluator.ParseLiteral(token, value)) << token;
            // The radix is recovered from the token's own form. A one-digit decimal is no problem,
            // since indexing a string at its size gives the null character.
            const int base = token.back() == 'H' ? 16 : token[1] == 'b' ? 2 : 10;
            const std::string digits = base == 16  ? token.substr(0, token.size() - 1)
                                       : base == 2 ? token.substr(2)
                                                   : token;
            // long long holds the full unsigned range, and the cast through uint32_t then brings
            // 4294967295 to -1 as the evaluator does.
            const long long expected = std::strtoll(digits.c_str(), nullptr, base);
            EXPECT_EQ(value, static_cast<int32_t>(static_cast<uint32_t>(expected))) << token;
        }
    }
}

// A malformed quoted literal still counts as a literal: the parse succeeds with 0 and leaves a
// message. This differs from five quoted bytes, which are refused outright. '414' is malformed
// because its digits do not pair into bytes.
TEST(KyvExpressionEvaluator, MalformedQuotedLiteralIsZeroWithItsMessage) {
    for (const auto& [token, message] : {std::pair{"''", "Empty string"}, std::pair{"'414'", "String format"}}) {
        EvaluatorRig rig;
        // Starting from 7 shows that the 0 is really stored.
        int32_t value = 7;
        ASSERT_TRUE(rig.evaluator.ParseLiteral(token, value)) << token;
        EXPECT_EQ(value, 0) << token;
        EXPECT_EQ(rig.lexer.StatementMessage(), message) << token;
    }
}

} // namespace
} // namespace qor

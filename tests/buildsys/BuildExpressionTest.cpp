// The build-time expressions: one table of texts with the value or the error each gives, the
// preparation of strings and operators, the number forms and the wildcard comparison.
#include "buildsys/BuildExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// Checks the expression evaluator through its public functions, with rows of input text and
// expected results that loops run one by one. Whole expressions go through Evaluate, which bundles
// the return flag, the stored value and the reported messages so that a row can check them
// together. The later tests call the preparation, number parsing and operator search directly, so
// a failure there points at one stage. The tests share no state: each builds its own define table
// or needs none.
struct Outcome {
    bool ok = false;
    int32_t value = 0;
    std::vector<std::string> errors;
};

Outcome Evaluate(const std::string& text, const BuildDefines& table) {
    Outcome outcome;
    // A value no row expects, so a row passes only if the evaluator stores a result itself.
    // Failing rows expect 0, which means the output must be written on failure too.
    outcome.value = 12345;
    outcome.ok = EvaluateBuildExpression(text, outcome.value, table,
                                         [&](const std::string& message) { outcome.errors.push_back(message); });
    return outcome;
}

TEST(BuildExpression, TableOfTextsAndTheirValuesOrErrors) {
    BuildDefines table;
    table.DefineText("N", "-7");
    table.DefineText("BOARD", "1234");
    // Starts with a digit but has no number form, so it is defined yet cannot be converted. That
    // separates its message from the one for an undefined name.
    table.DefineText("HEXBOARD", "12AB");
    table.DefineFlag("FLAG");
    table.DefineText("_TARGET_IC", "C210");
    // An empty text counts as 1 when evaluated, the same as a flag.
    table.DefineText("EMPTYVALUE", "");

    // Some values follow rules that differ from C. In 1|2&4 both operators rank equally and group
    // from the left: (1|2)&4 is 3&4, so 0. Fractions are scaled by 2^23, so 0.5 gives 4194304.
    // Shift counts wrap at 32: 1<<33 shifts by 1, and a count of -31 also acts as 1, so 2<<(0-31)
    // is 4.
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
        const char* error; // the one message reported, or nothing
    } cases[] = {
        {"1+2*3", true, 7, nullptr},
        {"2*(3+4)", true, 14, nullptr},
        {"10-4-3", true, 3, nullptr},
        {"8/4/2", true, 1, nullptr},
        {"1<2==1", true, 1, nullptr},
        {"1|2&4", true, 0, nullptr},
        {"-5", true, -5, nullptr},
        {"~0", true, -1, nullptr},
        {"!5", true, 0, nullptr},
        {"!0", true, 1, nullptr},
        {"5!", false, 0, nullptr},
        {"0x10", true, 16, nullptr},
        {"10H", true, 16, nullptr},
        {"16", true, 16, nullptr},
        {"FFH", false, 0, "FFH: Undefined variable"},
        {"0.5", true, 4194304, nullptr},
        {"-0.5", true, -4194304, nullptr},
        {"1<<33", true, 2, nullptr},
        {"-8>>1", true, -4, nullptr},
        {"7%%3", true, 1, nullptr},
        {"7/0", false, 0, "Division by zero"},
        {"7%%0", false, 0, "Division by zero"},
        {"N%%3", true, -1, nullptr},
        {"N/2", true, -3, nullptr},
        {"5%3", false, 0, "5%3: Undefined variable"},
        {"(1+2", false, 0, "Missing right parenthesis"},
        {"", false, 0, "Empty expression"},
        {"   ", false, 0, "Empty expression"},
        {"1 ; comment", true, 1, nullptr},
        {"1\t==\t1", true, 1, nullptr},
        {"!_QORLAN_DEBUG", false, 0, "_QORLAN_DEBUG: Undefined variable"},
        {"FLAG", true, 1, nullptr},
        {"EMPTYVALUE", true, 1, nullptr},
        {"BOARD==12??", true, 1, nullptr},
        {"BOARD!=12??", true, 0, nullptr},
        {"BOARD==12?", true, 0, nullptr},
        {"BOARD==1234", true, 1, nullptr},
        {"HEXBOARD==12??", true, 0, "HEXBOARD: Cannot convert to value"},
        {"NOBOARD==12??", true, 0, "NOBOARD: Undefined variable"},
        {"NOBOARD!=12??", true, 1, "NOBOARD: Undefined variable"},
        {"HEXBOARD", false, 0, "HEXBOARD: Cannot convert to value"},
        {"\"A\"", true, 65, nullptr},
        {"'A'", true, 65, nullptr},
        {"\"AB\"", true, 0x4142, nullptr},
        {"\"A\" \"B\"", true, 0x4142, nullptr},
        {"\"\\n\"", true, 10, nullptr},
        {"\"ABCDE\"", false, 0, "'4142434445': Undefined variable"},
        {"\"\"", false, 0, "'': Undefined variable"},
        // Strings in a sub-expression are prepared once, as at the top level.
        {"\"A\"+0", true, 65, nullptr},
        {"(\"A\")", true, 65, nullptr},
        {"(\"41\")==0x3431", true, 1, nullptr},
        {"\"41\"==0x3431", true, 1, nullptr},
        {"(\"41\"+0)==\"41\"", true, 1, nullptr},
        // A negative group keeps its sign behind any operator.
        {"3*(0-5)", true, -15, nullptr},
        {"(0-5)*3", true, -15, nullptr},
        {"2<<(0-31)", true, 4, nullptr},
        {"~(0-1)", true, 0, nullptr},
        // Chip codes on both sides of a comparison, and as a pattern.
        {"_TARGET_IC==C210", true, 1, nullptr},
        {"_TARGET_IC==C2??", true, 1, nullptr},
        {"_TARGET_IC==C22?", true, 0, nullptr},
        {"_TARGET_IC!=C210&&1", true, 0, nullptr},
        {"C210", true, 0xC210, nullptr},
        {"12AB", false, 0, "12AB: Undefined variable"},
        // Wrap-around instead of overflow.
        {"0x7FFFFFFF+1", true, INT32_MIN, nullptr},
        {"0x80000000/(0-1)", true, INT32_MIN, nullptr},
        {"0x80000000%%(0-1)", true, 0, nullptr},
        {"123456789H", true, 0x23456789, nullptr},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Evaluate(c.text, table);
        EXPECT_EQ(outcome.ok, c.ok) << c.text;
        EXPECT_EQ(outcome.value, c.value) << c.text;
        if (c.error) {
            // ASSERT leaves the test at once, which keeps errors[0] below from reading an empty
            // list. Rows after a miscounted one are then not run.
            ASSERT_EQ(outcome.errors.size(), 1u) << c.text;
            EXPECT_EQ(outcome.errors[0], c.error) << c.text;
        } else {
            // The streamed text is evaluated only when the check fails, so front() is reached only
            // with at least one message present.
            EXPECT_TRUE(outcome.errors.empty()) << c.text << ": " << outcome.errors.front();
        }
    }
}

TEST(BuildExpression, DeepNestingFailsWithAMessageInsteadOfExhaustingTheStack) {
    const BuildDefines table;
    const Outcome nested = Evaluate(std::string(10000, '(') + "1" + std::string(10000, ')'), table);
    EXPECT_FALSE(nested.ok);
    ASSERT_EQ(nested.errors.size(), 1u);
    EXPECT_EQ(nested.errors[0], "Expression too complex");

    // A flat chain has no parentheses but must hit a limit as well: 5000 additions are refused,
    // while 100 still evaluate to 101.
    std::string chain = "1";
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    EXPECT_FALSE(Evaluate(chain, table).ok);
    std::string shortChain = "1";
    for (int i = 0; i < 100; ++i)
        shortChain += "+1";
    EXPECT_EQ(Evaluate(shortChain, table).value, 101);
}

TEST(BuildExpression, PreparationEncodesStringsAndOperatorsOnce) {
    // Each two-character operator becomes one byte, except == which becomes a plain =. Strings
    // become quoted hex pairs, so a second pass would encode them again: "41" gives '3431', then
    // '33343331'. Expected literals are split after an escape because \xC0 followed directly by 2
    // would be read as one longer hex escape.
    struct Case {
        const char* text;
        const char* prepared;
        bool ok;
    } cases[] = {
        {"A << 2",
         "A\xC0"
         "2",
         true},
        {"a>>b<=c>=d!=e&&f||g%%h==i",
         "a\xC1"
         "b\xC2"
         "c\xC3"
         "d\xC4"
         "e\xC5"
         "f\xC6"
         "g\xCC"
         "h=i",
         true},
        {"\"AB\"", "'4142'", true},
        {"'a b'", "'612062'", true},
        {"\"x\" ; \"y\"", "'78'", true},
        {"\"x\"\t;rest", "'78'", true},
        {"\"\\x41\\101\\t\"", "'414109'", true},
        {"\"\\x41G\"", "'4147'", true},
        {"\"\\400\"", "'00'", false},
        {"\"\\q\"", "'71'", false},
        {"\"open", "'6F70656E'", false},
        {"\"\\x4", "''", false},
        {"\"a;b\"", "'613B62'", true},
        {"\"<<\"", "'3C3C'", true},
    };
    for (const Case& c : cases) {
        // Preparation rewrites its argument in place, so each row needs its own modifiable copy.
        std::string text = c.text;
        EXPECT_EQ(PrepareBuildExpression(text), c.ok) << c.text;
        // Compared for failing rows too: \400 is 256, whose low byte leaves '00', and an unclosed
        // string still gets its closing quote.
        EXPECT_EQ(text, c.prepared) << c.text;
    }
}

TEST(BuildExpression, NumberFormsAndRightmostOperator) {
    // Quoted hex needs whole pairs and at most four bytes. The H suffix needs a leading digit, so
    // 1FH is a number and FFH is not. Without prefix or suffix, hex is accepted as four digits
    // starting with a letter: C2A0 passes, C2A and 12AB do not. 1.25 times 2^23 is 10485760.
    struct Case {
        const char* text;
        bool number;
        int32_t value;
    } cases[] = {
        {"'41'", true, 0x41},       {"'41424344'", true, 0x41424344},
        {"'4142434445'", false, 0}, {"'4'", false, 0},
        {"'4G'", false, 0},         {"'41'x", false, 0},
        {"0x1f", true, 0x1F},       {"0XG", false, 0},
        {"1FH", true, 0x1F},        {"FFH", false, 0},
        {"1GH", false, 0},          {"+12", true, 12},
        {"-12", true, -12},         {"1.25", true, 10485760},
        {"C2A0", true, 0xC2A0},     {"c2a0", true, 0xC2A0},
        {"C2A", false, 0},          {"12AB", false, 0},
        {"1010B", false, 0},        {"", false, 0},
    };
    for (const Case& c : cases) {
        // A rejected text must leave the output untouched, unlike a failed evaluation, which
        // stores 0. The marker -99 shows any stray write.
        int32_t value = -99;
        EXPECT_EQ(ParseBuildNumber(c.text, value), c.number) << c.text;
        EXPECT_EQ(value, c.number ? c.value : -99) << c.text;
    }
    // Positions count from zero. Splitting at the rightmost operator, index 3, leaves 1+2 on the
    // left, which gives left-to-right grouping.
    EXPECT_EQ(RightmostOperator("1+2-3", "+-"), 3);
    EXPECT_EQ(RightmostOperator("123", "+-"), -1);
}

} // namespace
} // namespace qor

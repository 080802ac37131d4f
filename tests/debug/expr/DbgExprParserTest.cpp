// The debugger expression language: what the scanner makes of a text and the tree (or the
// message) the parser makes of it.
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionDump.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/info/DebugInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// Runs expression texts through the real scanner and parser and compares the results as text.
// Tokens() scans alone and joins what it finds. Parse() drives the lexer through the parser and
// gives either the dumped tree or the reported messages, so one string comparison covers success
// and failure alike. Both look up type names in the shared debug info that the constructor fills.
// Parse() also works on the fixture's pool and message list, which it clears first, so their
// contents last until the next call.
class DbgExprParse : public ::testing::Test {
protected:
    DbgExprParse() {
        bool iram = false;
        // Parsing the spec makes the tag known, so the scanner can tell a type name from an
        // identifier: "(sdata far*)DP0" becomes a cast, while "(foo)x" stays an identifier and
        // fails. The second tag is also found without its "tag" prefix, as "(point*)p" expects.
        info.ParseTypeSpec(iram, "S[sdata]", false); // structure tags for casts
        info.ParseTypeSpec(iram, "S[tagpoint]", false);
        info.FinishTypes();
    }

    // Uses its own pool and messages, so a scan leaves the state of the last Parse() untouched.
    // Text without tokens gives an empty string.
    std::string Tokens(const std::string& text) {
        std::vector<std::string> messages;
        DbgNodePool pool;
        DbgExpressionSource source(messages);
        source.SetInput(text, false);
        DbgExpressionLexer lexer(source, pool, info);
        std::string out;
        DbgTokenValue value;
        // Starts from a value other than DbgEnd so that the first token is fetched. The end token
        // stops the loop and is not printed.
        for (int token = -1; token != DbgEnd;) {
            token = lexer.Next(value);
            if (token != DbgEnd)
                out += (out.empty() ? "" : " | ") + FormatDbgToken(token, value);
        }
        return out;
    }

    // The tree, with " #kind digits" when a display format was given, or the messages.
    std::string Parse(const std::string& text) {
        messages.clear();
        // One fixture parses many texts in a row. A format left by "x#4x" could otherwise show up
        // as " #3 4" behind a later tree.
        pool.Reset();
        DbgExpressionSource source(messages);
        source.SetInput(text, false);
        DbgExpressionLexer lexer(source, pool, info);
        DbgExpr parser;
        int result = ParseDbgExpression(parser, lexer, source);
        if (result != 0) {
            // A failed parse must not leave a partly built tree as the root.
            EXPECT_EQ(pool.Root(), nullptr);
            std::string out;
            for (const std::string& message : messages)
                out += (out.empty() ? "" : "; ") + message;
            return out;
        }
        EXPECT_TRUE(messages.empty());
        std::string tree = DumpDbgTree(pool.Root());
        // Kind 0 with -1 digits is the state after Reset(). "x#" scans to just these values and
        // prints no suffix, while "x#u" has kind 2 and prints " #2 -1".
        if (pool.FormatKind() != 0 || pool.FormatDigits() != -1)
            tree += " #" + std::to_string(pool.FormatKind()) + " " + std::to_string(pool.FormatDigits());
        return tree;
    }

    DebugInfo info;
    // A member rather than a local of Parse(), so that a test can look at the root and the format
    // after the parse.
    DbgNodePool pool;
    std::vector<std::string> messages;
};

TEST_F(DbgExprParse, TokensAndTrees) {
    struct Case {
        const char* text;
        const char* tokens;
        const char* tree;
    };
    // A null tokens or tree skips that check, but an empty tokens string is a real expectation. In
    // "1f:20" both halves are hexadecimal and the first is the high word: 0x1F << 16 | 0x20 =
    // 0x1F0020. With 0x prefixes the scanner gives three tokens and the parser builds the same
    // address.
    const Case cases[] = {
        // Numbers and addresses
        {"1f:20", "address 0x1F0020", "ExAddress(0x1F0020)"},
        {"0x1f:0x20", "integer 0x1F | ':' | integer 0x20", "ExAddress(0x1F0020)"},
        {"12:34", "address 0x120034", "ExAddress(0x120034)"},
        {"10b", "integer 0x2", "ExInteger(0x2)"},
        {"10bh", "integer 0x10B", "ExInteger(0x10B)"},
        {"0b101", "integer 0x5", "ExInteger(0x5)"},
        {"1E3", "integer 0x1", "ExInteger(0x1)"},
        {"0X7fffFFFF", "integer 0x7FFFFFFF", "ExInteger(0x7FFFFFFF)"},
        {"4294967297", "integer 0x1", "ExInteger(0x1)"}, // 32 bits, wrapped
        {"1.5", "float 1.5", "syntax error"},
        // Display formats
        {"x#4x", "identifier x | format digits 4 kind 3", "ExSymbol(x) #3 4"},
        {"x#u", "identifier x | format digits -1 kind 2", "ExSymbol(x) #2 -1"},
        {"x #12S", "identifier x | format digits 12 kind 1", "ExSymbol(x) #1 12"},
        {"x#", "identifier x | format digits -1 kind 0", "ExSymbol(x)"},
        {"#4x", "format digits 4 kind 3", "syntax error"},
        {"x#4x y", "identifier x | format digits 4 kind 3 | identifier y", "syntax error"},
        // Precedence and association
        {"a+b*c<<2", "identifier a | '+' | identifier b | '*' | identifier c | '<<' | integer 0x2",
         "ExShl(ExAdd(ExSymbol(a), ExMul(ExSymbol(b), ExSymbol(c))), ExInteger(0x2))"},
        {"a+b*c<<2==d",
         "identifier a | '+' | identifier b | '*' | identifier c | '<<' | integer 0x2 | '=' | '=' | identifier d",
         "syntax error"},
        {"a-b-c", nullptr, "ExSub(ExSub(ExSymbol(a), ExSymbol(b)), ExSymbol(c))"},
        {"a|b^c&d", nullptr, "ExArithOr(ExSymbol(a), ExArithExor(ExSymbol(b), ExArithAnd(ExSymbol(c), ExSymbol(d))))"},
        {"a>>1%b/c", nullptr, "ExShr(ExSymbol(a), ExDiv(ExMod(ExInteger(0x1), ExSymbol(b)), ExSymbol(c)))"},
        {"-a[2]", nullptr, "ExNeg(ExArray(ExSymbol(a), ExInteger(0x2)))"},
        {"*p.x", nullptr, "ExDeref(ExStructMember(ExSymbol(p), x))"},
        {"~a*-b", nullptr, "ExMul(ExArithNot(ExSymbol(a)), ExNeg(ExSymbol(b)))"},
        {"(a+b)*c", nullptr, "ExMul(ExAdd(ExSymbol(a), ExSymbol(b)), ExSymbol(c))"},
        {"a[b[1]]", nullptr, "ExArray(ExSymbol(a), ExArray(ExSymbol(b), ExInteger(0x1)))"},
        {"s.m[3]->n", "identifier s | '.' | identifier m | '[' | integer 0x3 | ']' | '->' | identifier n",
         "ExPtrMember(ExArray(ExStructMember(ExSymbol(s), m), ExInteger(0x3)), n)"},
        // Casts
        {"(long*)p", "'(' | type long | '*' | ')' | identifier p", "ExType(long *, ExSymbol(p))"},
        {"(WORD*)0x100", nullptr, "ExType(WORD *, ExInteger(0x100))"},
        {"(WORD)x", nullptr, "ExType(WORD, ExSymbol(x))"},
        {"(sdata far*)DP0", "'(' | type struct sdata | far | '*' | ')' | register 0x108",
         "ExType(struct sdata far*, ExKyvReg(0x108))"},
        {"(point*)p", "'(' | type struct tagpoint | '*' | ')' | identifier p",
         "ExType(struct tagpoint *, ExSymbol(p))"},
        {"(unsigned const*)p", nullptr, "ExType(WORD const *, ExSymbol(p))"},
        {"(long*)p+1", nullptr, "ExAdd(ExType(long *, ExSymbol(p)), ExInteger(0x1))"},
        {"(foo)x", "'(' | identifier foo | ')' | identifier x", "syntax error"},
        {"(WORD far x)", nullptr, "syntax error"},
        // Registers, prefixes, cores
        {"DR4", "register 0x118", "ExKyvReg(0x118)"},
        {"R8", "identifier R8", "ExSymbol(R8)"},
        {"R0x", "identifier R0x", "ExSymbol(R0x)"},
        {"R7+DR0+DR3+DP1+SP+BP+XSP",
         "register 0x7 | '+' | register 0x100 | '+' | register 0x106 | '+' | register 0x10A | '+' | register 0xC | '+' "
         "| "
         "register 0xD | '+' | register 0x10E",
         nullptr},
        {"I:0x20", "iram-prefix | integer 0x20", "ExIRam(0x20)"},
        {"p:3", "port-prefix | integer 0x3", "ExPort(0x3)"},
        {"I:x", nullptr, "syntax error"},
        {"'52:counter", "core 52 | identifier counter", "ExWyxSymbol(52, counter)"},
        {"'63:10h", "core 63 | integer 0x10", "ExWyxAddress(63, 0x10)"},
        {"'47:x", nullptr, "syntax error"},
        {"counter@main", "identifier counter@main", "ExSymbol(counter@main)"},
        {"farx+far", "identifier farx | '+' | far", "syntax error"},
        // Operators the language does not have
        {"a==b", nullptr, "syntax error"},
        {"a && b", nullptr, "syntax error"},
        {"&a", nullptr, "syntax error"},
        {"+a", nullptr, "syntax error"},
        {"", "", "syntax error"},
        {"a b", nullptr, "syntax error"},
        {"(a", nullptr, "syntax error"},
        {"a)", nullptr, "syntax error"},
        {"a]", nullptr, "syntax error"},
        {"a[1)", nullptr, "syntax error"},
        {"a.", nullptr, "syntax error"},
        {"a.3", nullptr, "syntax error"},
    };
    for (const Case& c : cases) {
        // Adds the expression to each failure message, since the loop goes on after a mismatch.
        SCOPED_TRACE(c.text);
        if (c.tokens != nullptr) {
            EXPECT_EQ(Tokens(c.text), c.tokens);
        }
        if (c.tree != nullptr) {
            EXPECT_EQ(Parse(c.text), c.tree);
        }
    }
}

TEST_F(DbgExprParse, NulInsideTheTextIsNoEnd) {
    // The length is given because a string built from the bare literal would stop at the NUL and
    // hold only "a", which parses.
    EXPECT_EQ(Tokens(std::string("a\0b", 3)), "identifier a | nul | identifier b");
    EXPECT_EQ(Parse(std::string("a\0b", 3)), "syntax error");
}

TEST_F(DbgExprParse, DeepNestingOverflowsTheParserStackOnly) {
    // Every '(' waits on the parser stack for its partner, so the stack grows with the nesting.
    const std::string deep = std::string(40000, '(') + "a" + std::string(40000, ')');
    EXPECT_EQ(Parse(deep), "yacc stack overflow");
    EXPECT_EQ(Parse(std::string(40000, '-') + "a"), "yacc stack overflow");

    // Below the limit: parsed, and the tree printed without deep recursion.
    const std::string nested = std::string(20000, '(') + "a" + std::string(20000, ')');
    // Parentheses add no node: 20000 pairs leave just the symbol.
    EXPECT_EQ(Parse(nested), "ExSymbol(a)");
    const std::string negated = std::string(20000, '~') + "a";
    std::string tree = Parse(negated);
    // Each '~' wraps the text in 12 more characters, so the size is 20000 * 12 + 11 = 240011.
    EXPECT_EQ(tree.size(), 20000 * std::string("ExArithNot()").size() + std::string("ExSymbol(a)").size());

    // A long flat chain reduces as it goes and never fills the stack.
    std::string chain = "a";
    for (int i = 0; i < 20000; ++i)
        chain += "+a";
    // The sum groups to the left, so the tree is still 20000 levels deep and the dump has to cope
    // with that.
    EXPECT_EQ(Parse(chain).substr(0, 6), "ExAdd(");
}

TEST_F(DbgExprParse, PoolResetDropsTheFormat) {
    EXPECT_EQ(Parse("x#4x"), "ExSymbol(x) #3 4");
    // Parse() resets before it parses, not after, so the format is still set here.
    pool.Reset();
    EXPECT_EQ(pool.FormatKind(), 0);
    EXPECT_EQ(pool.FormatDigits(), -1);
    EXPECT_EQ(pool.Root(), nullptr);
}

TEST_F(DbgExprParse, ScannerReadsMultiLineInput) {
    // Line ends count as blanks: the '*' on the third line still binds b before the '+'.
    EXPECT_EQ(Parse("a +\n b\r\n* c"), "ExAdd(ExSymbol(a), ExMul(ExSymbol(b), ExSymbol(c)))");
    std::string longName(3000, 'n');
    // The long name must come back as one uncut identifier, with the "+1" still found behind it.
    EXPECT_EQ(Parse(longName + "+1"), "ExAdd(ExSymbol(" + longName + "), ExInteger(0x1))");
}

// An input that never ends is cut off, not read forever.
TEST_F(DbgExprParse, EndlessInputFails) {
    class Endless : public YyInOutIf {
    public:
        // Fills the whole buffer each time and never reports an end. As the text is all letters,
        // the identifier never finishes and the scanner has to keep buffering it.
        size_t Read(char* buffer, size_t maximum) override {
            std::fill(buffer, buffer + maximum, 'a');
            return maximum;
        }
        // Collects into this class's own list, not the fixture's. Fatal() forwards here, so the
        // check below sees a message whichever way it is reported.
        bool Error(const std::string& text) override {
            messages.push_back(text);
            return true;
        }
        bool Fatal(const std::string& text) override { return Error(text); }
        std::vector<std::string> messages;
    } endless;
    // Parse() builds its own source from a string, so the lexer and parser are wired up by hand
    // here.
    DbgExpressionLexer lexer(endless, pool, info);
    DbgExpr parser;
    EXPECT_EQ(ParseDbgExpression(parser, lexer, endless), 1);
    EXPECT_EQ(endless.messages, std::vector<std::string>{"flex input buffer overflowed"});
}

} // namespace
} // namespace qor

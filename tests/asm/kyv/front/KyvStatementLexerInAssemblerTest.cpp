// The Kyv statement lexer, the statement fields, the literals and SET/EQU texts, as the front parts
// of a run take them.
#include "support/KyvFrontParts.h"

#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace qor::test {
namespace {

using Front = KyvFrontParts;

// LexLine rewrites its argument in place, so the line is taken by value and handed back. The text
// is returned even when lexing fails, which lets the tests check what a faulty line leaves behind.
std::string Lexed(Front& f, std::string line, bool* ok = nullptr, bool keepStrings = false) {
    const bool result = f.lexer.LexLine(line, keepStrings);
    if (ok)
        *ok = result;
    return line;
}

TEST(Asm16Lexer, StatementLineWithCall) {
    Front f;
    bool ok = false;
    const std::string text = Lexed(f, "L1:\tLI\tR0, TAB(I+1,-2) ;x", &ok);
    EXPECT_TRUE(ok);
    // The literal is cut after \xCB because a hex escape takes in every hex digit that follows,
    // and the 2 would become part of it. The comma inside the call is now \xCD and the minus sign
    // \xCB.
    EXPECT_EQ(text, "L1: LI R0,TAB\xC9I+1\xCD\xCB"
                    "2\xCA");
    std::string label, operation, op1, op2, op3;
    kyv::SplitStatement(text, label, operation, op1, op2, op3);
    EXPECT_EQ(label, "L1:");
    EXPECT_EQ(operation, "LI");
    EXPECT_EQ(op1, "R0");
    EXPECT_EQ(op2, "TAB\xC9I+1\xCD\xCB"
                   "2\xCA");
    EXPECT_EQ(op3, "");
    // The call's own comma no longer reads as a comma, so TAB(I+1,-2) counts as one operand and
    // the statement has two, not three.
    EXPECT_EQ(kyv::CountOperands(text), 2);
}

TEST(Asm16Lexer, Table) {
    struct Case {
        const char* source;
        const char* lexed;
        bool ok;
        const char* message;
    };
    // Strings become the hex digits of their characters in single quotes, and neighbouring strings
    // join: "A" "B" gives '4142'. A faulty line still yields text: \x414 overflows a byte and
    // keeps 14, \q keeps the letter itself as 71, and an escape cut off by the end of the line is
    // dropped. Literals are split after an operator byte wherever the next character is a hex
    // digit.
    const Case cases[] = {
        {"", "", true, ""},
        {"   ; only a comment", "", true, ""},
        {"\tDB\t\"A\" \"B\"", " DB '4142'", true, ""},
        {"\tDB\t\"A\"x", " DB '41'x", true, ""},
        {"\tDB\t'it''s'", " DB '697473'", true, ""},
        {"\tDB\t\"AB\\n\"", " DB '41420A'", true, ""},
        {"\tDB\t\"a;b\" ; comment", " DB '613B62'", true, ""},
        {"\tDB\t\"\\x414\"", " DB '14'", false, "string escape value overflow (414H)"},
        {"\tDB\t\"\\101\\X41\\t\"", " DB '414109'", true, ""},
        {"\tDB\t\"\\q\"", " DB '71'", false, "Unrecognized escape sequence"},
        {"\tDB\t\"AB", " DB '4142'", false, "Missing closing quote in string"},
        {"\tDB\t\"A\\x4", " DB '41'", false, "Missing closing quote in string"},
        {"\tDB\t\"A\x1B\" ignored", " DB '41'", false, "Missing closing quote in string"},
        {" X a<<2",
         " X a\xC0"
         "2",
         true, ""},
        {" X a<>b", " X a=b", true, ""},
        {" X a<>b,c==d", " X a=b,c=d", false, " X a=b,c=d: potential conflict with old syntax"},
        // The message shows the blanks the statement loses.
        {" X a <>  b,c==d", " X a=b,c=d", false, " X a = b,c=d: potential conflict with old syntax"},
        {"$IF a<>b && c==d",
         "$IF a=b\xC5"
         "c=d",
         true, ""},
        {"  $IF  A == B", "$IF A=B", true, ""},
        {"$INCWYX  my prog.wyx", "$INCWYX my prog.wyx", true, ""},
        {"$incwyxdeflate a b", "$incwyxdeflate a b", true, ""},
        {"\tLI\tR0, -5",
         " LI R0,\xCB"
         "5",
         true, ""},
        {"\tLI\tR0, A - 5", " LI R0,A-5", true, ""},
        {"\tLI\tR0, $-5", " LI R0,$-5", true, ""},
        {"\tDW\tF(A,(B,C))",
         " DW F\xC9"
         "A\xCD(B,C)\xCA",
         true, ""},
        {"\tDW\tF()+G(\"A\")", " DW F\xC9\xCA+G\xC9'41'\xCA", true, ""},
        {"\tDW\tF(A",
         " DW F\xC9"
         "A",
         false, "parenthesis mismatch"},
        // Plain lines: the blanks after label and operation stay, later ones go.
        {"\tA  B\t C   D  ;x", " A BCD", true, ""},
        // A '$' after the text has begun is the location counter or a name's character.
        {"\tJZ\t$+3", " JZ $+3", true, ""},
        {"L1:\tDJNZ\tR1, $+2 ; c", "L1: DJNZ R1,$+2", true, ""},
        {"\tlx  r3,dp0+$ ,\t$", " lx r3,dp0+$,$", true, ""},
        {"[$x] a  b", "[$x] a b", true, ""},
        {"x$\t$ y  $$ z", "x$ $ y$$z", true, ""},
        // So is a '%' that does not begin "%%": a macro's parameter mark.
        {"\tLI\tR1,%1", " LI R1,%1", true, ""},
        {"\tDW\t7 % 2;c", " DW 7%2", true, ""},
        {"a% %b  c%", "a% %b c%", true, ""},
        // A directive without operators: the blanks before it go, its first run of blanks stays.
        {"  $ENDIF", "$ENDIF", true, ""},
        {"$\tPAIR\t1", "$ PAIR1", true, ""},
        {"\t$else ; c", "$else", true, ""},
        {"$nolist  a [b] $c%d ", "$nolist a[b]$c%d", true, ""},
        {"$Embed  a b", "$Embed a b", true, ""},
        // Operators: a character that makes no pair with the next stays as it is.
        {"$IF BENCH==1", "$IF BENCH=1", true, ""},
        {"BENCH=1 ;c", "BENCH=1", true, ""},
        {"\tX\tx<y>z!w&v|u=t", " X x<y>z!w&v|u=t", true, ""},
        {"\tDW\tA<<2 >>1, B<=C >= D",
         " DW A\xC0"
         "2\xC1"
         "1,B\xC2"
         "C\xC3"
         "D",
         true, ""},
        {" X a!=b&&c||d<<=e",
         " X a\xC4"
         "b\xC5"
         "c\xC6"
         "d\xC0"
         "=e",
         true, ""},
        {"\tDW\tA%%B%C",
         " DW A\xCC"
         "B%C",
         true, ""},
        {"L1:\t\t\x1B ignored", "L1:", true, ""},
        {"\tDW\t7 %% 2 >= 1",
         " DW 7\xCC"
         "2\xC3"
         "1",
         true, ""},
    };
    for (const Case& c : cases) {
        // A new front for each case, so that no message or flag is carried from one line to the
        // next.
        Front f;
        bool ok = false;
        EXPECT_EQ(Lexed(f, c.source, &ok), c.lexed) << c.source;
        EXPECT_EQ(ok, c.ok) << c.source;
        // Checked for accepted lines too, which must leave the message empty.
        EXPECT_EQ(f.lexer.StatementMessage(), c.message) << c.source;
    }
}

TEST(Asm16Lexer, FlagsAndPasses) {
    Front f;
    Lexed(f, " X a<<2");
    // "<<" does not count as a new operator, while ">>" does.
    EXPECT_FALSE(f.lexer.NewOperatorSeen());
    Lexed(f, " X a>>2");
    EXPECT_TRUE(f.lexer.NewOperatorSeen());
    EXPECT_FALSE(f.lexer.SubstitutionEnabled());
    Lexed(f, "%X SET 1");
    EXPECT_TRUE(f.lexer.SubstitutionEnabled());
    // Scanning notes the operators as lexing does.
    std::string out;
    // The first front already has the flag set, so scanning needs one of its own. "<<" alone
    // leaves the flag clear, so it is "==" that sets it here.
    Front s;
    s.lexer.ScanLine(out, "\tIF\ta<<2==1", false, false);
    EXPECT_TRUE(s.lexer.NewOperatorSeen());
    Front t;
    kyv::ScannedStatement scanned;
    t.lexer.ScanStatement(" X a<<2", scanned);
    EXPECT_FALSE(t.lexer.NewOperatorSeen());
    t.lexer.ScanStatement("L1: X a&&2", scanned);
    EXPECT_TRUE(t.lexer.NewOperatorSeen());

    // In the passes string problems stay silent and the open string is not closed; a
    // parenthesis mismatch is reported in every pass.
    Front p;
    // Pass index 0 stands for the passes. The fronts of the table test keep their starting index,
    // where the same string faults are reported.
    p.position.passIndex = 0;
    bool ok = false;
    // Two faults in one line, an unknown escape and a missing quote, and neither is reported. The
    // digits 414271 end without a closing quote.
    EXPECT_EQ(Lexed(p, "\tDB\t\"AB\\q", &ok), " DB '414271");
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.lexer.StatementMessage(), "");
    EXPECT_EQ(Lexed(p, " X a<>b,c==d", &ok), " X a=b,c=d");
    EXPECT_TRUE(ok);
    Lexed(p, " DW F(", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.lexer.StatementMessage(), "parenthesis mismatch");

    // With the old syntax selected "<>" next to "==" is no conflict.
    Front o;
    // The switch is set on the evaluator, yet it changes what the lexer accepts: the same line
    // fails in the table test.
    o.evaluator.SetOldSyntax(true);
    EXPECT_EQ(Lexed(o, " X a<>b,c==d", &ok), " X a=b,c=d");
    EXPECT_TRUE(ok);

    // Strings kept as they are (expressions already lexed once).
    Front k;
    // '41' is already in hex and must not be converted a second time. "B" only changes its quotes
    // and stays the letter B instead of becoming 42.
    EXPECT_EQ(Lexed(k, "'41'+\"B\"", &ok, true), "'41'+'B'");
}

// Nesting has a limit, and going past it ends in a message instead of using up the stack. The
// parentheses are balanced, so a mismatch cannot be the cause of the refusal.
TEST(Asm16Lexer, DeepCallsAreRefused) {
    Front f;
    std::string line = " DW ";
    for (int i = 0; i < 5000; ++i)
        line += "F(";
    line += "1";
    for (int i = 0; i < 5000; ++i)
        line += ")";
    // Starts as true so that the false below can only come from the lexer.
    bool ok = true;
    Lexed(f, line, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.lexer.StatementMessage(), "Expression too complex");
}

TEST(Asm16Lexer, ScanLine) {
    Front f;
    std::string out;
    int problem = -1;
    EXPECT_EQ(f.lexer.ScanLine(out, "; comment", false, false, &problem), "");
    // A line with nothing but a comment leaves problem untouched, so a caller has to set it
    // beforehand.
    EXPECT_EQ(problem, -1);
    // Brackets and the control character are dropped and letters are upper-cased. Problem is now
    // written, as 0.
    EXPECT_EQ(f.lexer.ScanLine(out, "lbl:\tld\t[r1],\x01x ; c", false, false, &problem), "LBL: LD R1,X");
    EXPECT_EQ(problem, 0);
    // The third argument keeps the brackets. The string is turned into hex before the case
    // changes, so the small a stays 61. The missing quote sets problem to 1.
    EXPECT_EQ(f.lexer.ScanLine(out, "\tld\t[r1],\"a", true, false, &problem), " LD [R1],'61'");
    EXPECT_EQ(problem, 1);
    // A bracket removed after the blanks are folded leaves the blank before it.
    EXPECT_EQ(f.lexer.ScanLine(out, "a b ]", false, false, nullptr), "A B ");
    f.switches.keepCase = true;
    EXPECT_EQ(f.lexer.ScanLine(out, "\tld\tr1", false, false, nullptr), " ld r1");
}

TEST(Asm16StatementFields, Splitting) {
    std::string label, operation, op1, op2, op3;
    // There are three operand fields; the fourth operand, O, is dropped.
    kyv::SplitStatement(" JMP L,M,N,O", label, operation, op1, op2, op3);
    EXPECT_EQ(label, "");
    EXPECT_EQ(operation, "JMP");
    // Joining the fields with a bar keeps empty ones visible and shows which field each text
    // landed in.
    EXPECT_EQ(op1 + "|" + op2 + "|" + op3, "L|M|N");
    kyv::SplitStatement("X is A,B", label, operation, op1, op2, op3);
    EXPECT_EQ(label, "X");
    EXPECT_EQ(op1, "A,B");
    // The second operand still held M from the call before, so this also shows that unused fields
    // are cleared.
    EXPECT_EQ(op2, "");
    // Only IS and ISGLOBAL, in any case, take the operand text whole; operations of their
    // lengths that differ from them in a letter do not.
    for (const auto& [text, operands] : std::vector<std::pair<const char*, const char*>>{{"X Is A,B", "A,B||"},
                                                                                         {"X iS A,B", "A,B||"},
                                                                                         {"X IsGlobal A,B", "A,B||"},
                                                                                         {"X IT A,B", "A|B|"},
                                                                                         {"X AS A,B", "A|B|"},
                                                                                         {"X ISGLOBAM A,B", "A|B|"}}) {
        kyv::SplitStatement(text, label, operation, op1, op2, op3);
        EXPECT_EQ(op1 + "|" + op2 + "|" + op3, operands) << text;
    }
    // A text with no blank in it is all label. An operation without a label needs a leading blank,
    // as in the next case.
    kyv::SplitStatement("ONLY", label, operation, op1, op2, op3);
    EXPECT_EQ(label + "|" + operation, "ONLY|");
    kyv::SplitStatement(" RET", label, operation, op1, op2, op3);
    EXPECT_EQ(operation + "|" + op1, "RET|");
    kyv::SplitStatement(" DB A,,B", label, operation, op1, op2, op3);
    EXPECT_EQ(op1 + "|" + op2 + "|" + op3, "A||B");

    std::string word, rest;
    kyv::SplitHead("$IF A = B", word, rest);
    // The head ends at the first blank, and the rest loses its blanks. A text that begins with a
    // blank has an empty head.
    EXPECT_EQ(word + "|" + rest, "$IF|A=B");
    kyv::SplitHead(" X Y", word, rest);
    EXPECT_EQ(word + "|" + rest, "|XY");

    // Blanks go only outside quotes: the one in 'A B' is part of the string.
    EXPECT_EQ(kyv::OperandText(" DB 'A B', 1"), "'A B',1");
    EXPECT_EQ(kyv::OperandText(" RET"), "");
    EXPECT_EQ(kyv::CountOperands(" DB A,,B"), 3);
    // A comma always opens another operand, even an empty one, so a trailing comma counts. Only a
    // statement without operand text gives 0.
    EXPECT_EQ(kyv::CountOperands(" DB A,"), 2);
    EXPECT_EQ(kyv::CountOperands(" RET"), 0);

    std::string field;
    // The operand goes into field and what follows its comma is returned, so the result can be
    // passed in again until it is empty.
    EXPECT_EQ(kyv::NextOperand("  A,B,C", field), "B,C");
    EXPECT_EQ(field, "A");
    EXPECT_EQ(kyv::NextOperand("C", field), "");
    EXPECT_EQ(field, "C");

    // The cursor is moved past each field it gives. False means that nothing was left to read, not
    // that a field was empty.
    std::string_view cursor = " A, B";
    EXPECT_TRUE(kyv::NextCommaField(cursor, field));
    EXPECT_EQ(field, "A");
    EXPECT_TRUE(kyv::NextCommaField(cursor, field));
    EXPECT_EQ(field, "B");
    EXPECT_FALSE(kyv::NextCommaField(cursor, field));

    // Filled beforehand so that a field left unwritten would show up.
    std::string f1 = "x", f2 = "x", f3 = "x";
    kyv::SplitBlankFields("LBL\t.area  text (REL) ; c", &label, &f1, &f2, &f3);
    EXPECT_EQ(label + "|" + f1 + "|" + f2 + "|" + f3, "LBL|.area|text|(REL)");
    // A null pointer skips a field but still uses up its word: b falls to the missing second
    // field, and the third is emptied.
    kyv::SplitBlankFields("  a b", &label, &f1, nullptr, &f3);
    EXPECT_EQ(label + "|" + f1 + "|" + f3, "|a|");
}

TEST(Asm16Literals, ParseLiteral) {
    struct Case {
        // A std::string because the last token, a 1 with 400 zeros, is built at run time.
        std::string token;
        bool ok;
        int32_t value;
    };
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    // A trailing H decides before a 0B prefix, so 0B1H is hex B1, 177, and a hex number needs a
    // leading digit: FFH is refused, 0FFH is not. Decimals stop at the limits, while hex keeps the
    // low 32 bits: 123456789ABH gives 456789AB. Fractions are scaled by 8388608 and cut toward
    // zero, so 1.2 gives 10066329, and 256.0 no longer fits and gives Min. Decimal reading stops
    // at the first character that does not belong, as in 1-2.
    const Case cases[] = {
        {"0x1F", true, 31},
        {"1Fh", true, 31},
        {"01FH", true, 31},
        {"0b101", true, 5},
        {"101b", true, 5},
        {"0B1H", true, 177},
        {"12b", false, 0},
        {"0.5", true, 4194304},
        {"0x", true, 0},
        {"FFH", false, 0},
        {"0FFH", true, 255},
        {"1.5", true, 12582912},
        {"256.0", true, Min},
        {"-1.0", true, -8388608},
        {"'4142'", true, 0x4142},
        {"'4142434445'", false, 0},
        {"''", true, 0},
        {"'41X2'", false, 0},
        {"99999999999", true, Max},
        {"-99999999999", true, Min},
        {"-12", true, -12},
        {"+", true, 0},
        {"1-2", true, 1},
        {"", false, 0},
        {"ABC", false, 0},
        {"0x1G", false, 0},
        {"0FFFFFFFFH", true, -1},
        {"123456789ABH", true, 0x456789AB},
        {"1.2.3", true, 10066329},
        {"0b", true, 0},
        {"-.5", true, -4194304},
        {"5.", true, 41943040},
        {".", true, 0},
        {"-0.0000001", true, 0},
        {"1" + std::string(400, '0') + ".0", true, Min},
    };
    for (const Case& c : cases) {
        Front f;
        int32_t value = 0;
        EXPECT_EQ(f.evaluator.ParseLiteral(c.token, value), c.ok) << c.token;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
    Front f;
    int32_t value = 7;
    // An empty string is accepted and still leaves a message, so the result alone does not tell a
    // caller about it.
    EXPECT_TRUE(f.evaluator.ParseLiteral("''", value));
    EXPECT_EQ(f.lexer.StatementMessage(), "Empty string");
}

TEST(Asm16Literals, ValueText) {
    // Value, relocation name and flags, separated by semicolons. The value has a leading 0 before
    // its eight hex digits, without which one beginning with a letter would not read back as a
    // number.
    EXPECT_EQ(KyvExpressionEvaluator::ValueToText("LOOP", 0x10, 0x80010000), "000000010H;LOOP;80010000");
    // The undefined marker is a value like any other here.
    EXPECT_EQ(KyvExpressionEvaluator::ValueToText("", static_cast<int32_t>(0xEE00E0E0), 1), "0EE00E0E0H;;00000001");
    Front f;
    int32_t value = 0;
    uint32_t flags = 0;
    // Reads the same form back: 0FFFFFFFEH wraps to -2. The name and kind are not returned but
    // stay in the evaluator for the two getters below.
    EXPECT_TRUE(f.evaluator.TextToValue("0FFFFFFFEH;LOOP;80010000", value, flags));
    EXPECT_EQ(value, -2);
    EXPECT_EQ(flags, 0x80010000u);
    EXPECT_EQ(f.evaluator.RelocationName(), "LOOP");
    EXPECT_EQ(f.evaluator.RelocationKind(), 0x80010000u);
    EXPECT_TRUE(f.evaluator.TextToValue("12", value, flags));
    EXPECT_EQ(value, 12);
    // A bare number has no flags field and gets 1.
    EXPECT_EQ(flags, 1u);
    EXPECT_FALSE(f.evaluator.TextToValue("", value, flags));
}

TEST(Asm16Literals, DefineSymbolFromText) {
    Front f;
    // The location counter has to exist before a text with "$" is defined. The record is held by
    // reference, so the value set here is the one that LATER takes below.
    SymbolRecord& dollar = f.symbols.EnterDollar();
    dollar.value = AsmValue::FromInt(0x120);
    dollar.flags = 1;
    // SET takes its value at once and may be set again.
    EXPECT_TRUE(f.symbols.DefineFromText(KyvSourceLocation{}, "S", "3+4", true));
    EXPECT_EQ(f.symbols.Records().Lookup("S")->value.IntValue(), 7);
    // 0x80 is what the deferred SET symbol D carries alone further down; the 1 is added once there
    // is a value.
    EXPECT_EQ(f.symbols.Records().Lookup("S")->flags, 0x81u);
    EXPECT_TRUE(f.symbols.DefineFromText(KyvSourceLocation{}, "S", "1", true));
    EXPECT_EQ(f.symbols.Records().Lookup("S")->value.IntValue(), 1);

    // EQU keeps its text until the symbol is used.
    EXPECT_TRUE(f.symbols.DefineFromText(KyvSourceLocation{}, "E", "LATER+1", false));
    EXPECT_TRUE(f.symbols.Records().Lookup("E")->value.IsUndefined());
    EXPECT_EQ(f.symbols.Records().Lookup("E")->deferredExpression, "LATER+1");
    // The name is taken from the first EQU on, even though its text has not been evaluated yet.
    EXPECT_FALSE(f.symbols.DefineFromText(KyvSourceLocation{}, "E", "2", false));
    EXPECT_TRUE(f.symbols.DefineFromText(KyvSourceLocation{}, "LATER", "$", false));
    // A text that refers to "$" is evaluated at once, not at its first use, when the counter may
    // stand elsewhere.
    EXPECT_EQ(f.symbols.Records().Lookup("LATER")->value.IntValue(), 0x120);
    int32_t value = 0;
    uint32_t kind = 0;
    EXPECT_TRUE(f.evaluator.Evaluate(KyvSourceLocation{}, "E*2", value, kind, false));
    // E is evaluated on this first use: LATER+1 is 0x121, and twice that is 0x242.
    EXPECT_EQ(value, 0x242);

    // A SET text that cannot be evaluated yet is kept as a redefinable deferred symbol.
    EXPECT_TRUE(f.symbols.DefineFromText(KyvSourceLocation{}, "D", "UNKNOWN", true));
    EXPECT_EQ(f.symbols.Records().Lookup("D")->flags, 0x80u);
    // A text naming '$' inside a longer name is not a location reference.
    EXPECT_TRUE(f.symbols.DefineFromText(KyvSourceLocation{}, "R", "A$B", false));
    EXPECT_EQ(f.symbols.Records().Lookup("R")->deferredExpression, "A$B");
    // A reserved word is refused by the name check.
    EXPECT_FALSE(f.symbols.DefineFromText(KyvSourceLocation{}, "ADD", "1", true));
}

} // namespace
} // namespace qor::test

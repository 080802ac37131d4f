// Random lines through the Kyv front end: whatever way the lexer takes a line, what each way
// gives must agree, and no line may fault it.
#include "support/KyvFrontParts.h"

#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qor::test {
namespace {

using Front = KyvFrontParts;

// Texts of random length up to the longest, drawn from the alphabet's characters: the same
// texts for the same seed.
class RandomTexts {
public:
    template <size_t N>
    RandomTexts(const char (&alphabet)[N], size_t longest, unsigned seed)
        : alphabet_(alphabet, N - 1), random_(seed), pick_(0, N - 2), length_(0, longest) {}
    std::string Next() {
        std::string text;
        for (size_t n = length_(random_); n > 0; --n)
            text += alphabet_[pick_(random_)];
        return text;
    }

private:
    std::string_view alphabet_;
    std::mt19937 random_;
    std::uniform_int_distribution<size_t> pick_;
    std::uniform_int_distribution<size_t> length_;
};

// Most lines take the plain walk instead of the steps: for every line it takes it must give what
// the steps give, text, flags and messages alike, in the preprocessor's pass and in the others;
// and ScanLine, by whatever way it takes a line, what the steps give upper-cased and without
// brackets. A '$' marks a directive only where the text begins, a '%' a substitution there only;
// elsewhere they are text, as is an operator's first character that makes no pair.
TEST(Asm16Lexer, PlainWalkGivesWhatTheStepsGive) {
    static constexpr char narrow[] = "ab1$$[]  \t\t,+:;";
    static constexpr char wide[] = "aZ1$$%%[]  \t,+:;=<>!&|";
    RandomTexts narrowTexts(narrow, 16, 2468);
    RandomTexts wideTexts(wide, 20, 1357);
    std::vector<std::string> lines = {"\tjz\t$+3 ; c",
                                      "lbl:\tld\tr1,  $ + 2",
                                      " \t$nolist  macro  x",
                                      "[$x] a  b",
                                      "$x a  b",
                                      "a$b  c  d  e",
                                      "$ENDIF",
                                      "$IF BENCH==1",
                                      "  $if  a <= b  ; c",
                                      "$embedded  a  b",
                                      "\tLI\tR1,%1",
                                      "M%2 SET %3%%4",
                                      " X a<<2,b>>1",
                                      " X a>=b,a<=b,a!=b,a==b",
                                      " X a&&b||c",
                                      " X a<b,a>b,a=b,a!b,a&b,a|b",
                                      " X a<",
                                      " X a<>b"};
    for (const char* pair : {"<<", ">>", "<=", ">=", "!=", "&&", "||", "%%", "==", "<>"})
        lines.push_back(std::string("\tIF\tA") + pair + "B\t;" + pair);
    for (int i = 0; i < 5000; ++i) {
        lines.push_back(narrowTexts.Next());
        lines.push_back(wideTexts.Next());
    }
    Front walk;
    Front steps;
    int walked = 0;
    for (int passIndex : {-1, 1}) {
        walk.position.passIndex = steps.position.passIndex = passIndex;
        for (const std::string& line : lines) {
            const auto reset = [](Front& f) {
                f.lexer.SetNewOperatorSeen(false);
                f.lexer.SetSubstitutionEnabled(false);
                f.lexer.ClearStatementMessage();
            };
            reset(walk);
            reset(steps);
            walked += KyvStatementLexer::TakesPlainWalk(line) ? 1 : 0;
            std::string byWalk = line;
            std::string bySteps = line;
            EXPECT_EQ(walk.lexer.LexLine(byWalk, false), steps.lexer.LexLineBySteps(bySteps, false)) << line;
            EXPECT_EQ(byWalk, bySteps) << line;
            EXPECT_EQ(walk.lexer.NewOperatorSeen(), steps.lexer.NewOperatorSeen()) << line;
            EXPECT_EQ(walk.lexer.SubstitutionEnabled(), steps.lexer.SubstitutionEnabled()) << line;
            EXPECT_EQ(walk.lexer.StatementMessage(), steps.lexer.StatementMessage()) << line;

            std::erase_if(bySteps, [](char c) { return c == '[' || c == ']'; });
            for (char& c : bySteps)
                c = AsciiToUpper(c);
            const bool newOperator = steps.lexer.NewOperatorSeen();
            reset(walk);
            std::string scanned;
            EXPECT_EQ(walk.lexer.ScanLine(scanned, line, false, false), bySteps) << line;
            EXPECT_EQ(walk.lexer.NewOperatorSeen(), newOperator) << line;
            reset(walk);
            kyv::ScannedStatement statement;
            walk.lexer.ScanStatement(line, statement);
            EXPECT_EQ(statement.text, bySteps) << line;
            EXPECT_EQ(walk.lexer.NewOperatorSeen(), newOperator) << line;
        }
    }
    EXPECT_GT(walked, 12000);
}

// The passes' scan cuts the fields of a plain line where its walk wrote the blanks: they must
// be the fields that splitting the scanned text gives, also where a dropped bracket leaves two
// blanks together or the text ends with one.
TEST(Asm16Lexer, ScannedFieldsAreTheSplitText) {
    static constexpr char alphabet[] = "aB1$[]  \t\t,,:\x02;";
    RandomTexts texts(alphabet, 16, 8642);
    Front f;
    std::vector<std::string> lines = {"a b ]",
                                      " ] b c",
                                      "[ ] x",
                                      "a [ ] b",
                                      "X IS A, B",
                                      "\tLI\t\x02R1,\x03"
                                      "5",
                                      "",
                                      "; c",
                                      " ",
                                      "\tA\t\t"};
    for (int i = 0; i < 5000; ++i) {
        lines.push_back(texts.Next());
    }
    for (const std::string& line : lines) {
        kyv::ScannedStatement scanned;
        f.lexer.ScanStatement(line, scanned);
        std::string label, operation, operand1, operand2, operand3;
        kyv::SplitStatement(scanned.text, label, operation, operand1, operand2, operand3);
        EXPECT_EQ(std::string(scanned.label), label) << line;
        EXPECT_EQ(std::string(scanned.operation), operation) << line;
        EXPECT_EQ(std::string(scanned.operands[0]), operand1) << line;
        EXPECT_EQ(std::string(scanned.operands[1]), operand2) << line;
        EXPECT_EQ(std::string(scanned.operands[2]), operand3) << line;
    }
}

// Pass 2 reads the fields of most lines from the line itself where pass 1's scan found it to be
// its own words: wherever the scan says so, the words must give the fields that splitting the
// scanned text gives, and that text, in either case mode.
TEST(Asm16Lexer, OwnWordsGiveTheScannedFields) {
    static constexpr char alphabet[] = "aB1$$[],,  \t\t:+;";
    RandomTexts texts(alphabet, 20, 97531);
    Front f;
    // Control characters before an operand, an operation that takes its operands whole, a list
    // that ends at the comment or with a comma: pass 2 cuts the operands in its walk over the words.
    std::vector<std::string> lines = {"\tLI\tR1,5",
                                      "L1:\tJZ\t$+3 ; c",
                                      "\tNOP   ; c",
                                      "X IS A,B",
                                      "\tDB\t1,,2,3,4",
                                      "\tLI\t\x02R1,\x03\x04"
                                      "5",
                                      "X Is A,,B;c",
                                      "Y\tISGLOBAL\tC,D",
                                      "\tDB\t,1,;",
                                      "\tDW\t1,2,"};
    for (int i = 0; i < 20000; ++i) {
        lines.push_back(texts.Next());
    }
    int own = 0;
    for (bool keepCase : {false, true}) {
        f.switches.keepCase = keepCase;
        for (const std::string& line : lines) {
            kyv::ScannedStatement scanned;
            bool words = false;
            f.lexer.ScanStatement(line, scanned, &words);
            if (!words)
                continue;
            ++own;
            kyv::ScannedStatement fromWords;
            kyv::SplitSourceWords(line, fromWords);
            const auto fields = [](const kyv::ScannedStatement& s) {
                return std::string(s.label) + "|" + std::string(s.operation) + "|" + std::string(s.operands[0]) + "|" +
                       std::string(s.operands[1]) + "|" + std::string(s.operands[2]);
            };
            EXPECT_EQ(fields(fromWords), fields(scanned)) << line;
            kyv::JoinSourceWords(line, fromWords.text);
            EXPECT_EQ(fromWords.text, scanned.text) << line;
        }
    }
    EXPECT_GT(own, 2000);

    // Lines whose text is not their own words: a case changed, blanks or a bracket dropped, an
    // operator or a string lexed, no operation, a directive.
    f.switches.keepCase = false;
    for (const char* other : {"\tli\tr1,5", "\tLI\tR1, 5", "\tLD\t[R1],X", " X A<>B", "\tDB\t'A'", "L1:", "$IF A"}) {
        kyv::ScannedStatement scanned;
        bool words = true;
        f.lexer.ScanStatement(other, scanned, &words);
        EXPECT_FALSE(words) << other;
    }
}

// Lines made of the characters the front end acts on: lexing, splitting and
// evaluating them must end without a fault, whatever they hold.
TEST(Asm16Lexer, ArbitraryLinesNeverFault) {
    static constexpr char alphabet[] =
        "\"'\\xX0179AFhHbBrR$%()(),,;;\t  +-~!*/<>=&^|@.\x1B\x01\xC0\xC4\xC9\xCA\xCB\xCC\xCD\xFF";
    RandomTexts texts(alphabet, 60, 12345);
    Front f;
    for (int passIndex : {-1, 1}) {
        f.position.passIndex = passIndex;
        for (int i = 0; i < 3000; ++i) {
            const std::string line = texts.Next();
            std::string text;
            int problem = 0;
            f.lexer.ScanLine(text, line, false, false, &problem);
            std::string label, operation, op1, op2, op3;
            kyv::SplitStatement(text, label, operation, op1, op2, op3);
            int32_t value = 0;
            uint32_t kind = 0;
            f.evaluator.SetOldSyntax(i % 2 == 1);
            f.evaluator.Evaluate(KyvSourceLocation{}, line, value, kind, true);
            f.evaluator.ParseLiteral(line, value);
        }
    }
}

// Substitution takes a text it calls lexed-plain as it stands, without decoding and lexing it
// again: for every such text those two must give the text itself.
TEST(Asm16Lexer, LexedPlainTextComesBackFromDecodingAndLexing) {
    static constexpr char alphabet[] = "AB1,:.  \t[]$%'\"-<;\x01\x1B\xC9\xCB";
    RandomTexts texts(alphabet, 12, 54321);
    Front f;
    f.position.passIndex = -1;
    int plain = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = texts.Next();
        if (!KyvStatementLexer::IsLexedPlain(text))
            continue;
        ++plain;
        std::string again = text;
        DecodeLineText(again, DecodeOptionsAsm16(false));
        f.lexer.LexLine(again, false);
        EXPECT_EQ(again, text);
    }
    EXPECT_GT(plain, 500);
    for (const char* folded : {" LI R1,5", "L1: JMP L2", "L1:", "A B C"})
        EXPECT_TRUE(KyvStatementLexer::IsLexedPlain(folded)) << folded;
    for (const char* open : {"A  B", "A B ", "A B C D", "\tLI", " DB '41'",
                             " LI R0,\xCB"
                             "5"})
        EXPECT_FALSE(KyvStatementLexer::IsLexedPlain(open)) << open;
}

} // namespace
} // namespace qor::test

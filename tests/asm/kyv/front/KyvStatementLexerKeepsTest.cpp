// Texts the lexer gives back as they are, and the lines whose way through the lexer depends on
// the blanks a directive keeps or on a '%' after blanks: whatever way a line takes, it must give
// what the full steps give, and a text called kept must come back from decoding and lexing
// unchanged without the lexer noting anything.
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qor::test {
namespace {

// The lexer reads nothing of a run but its module switches and position.
struct KeepingFront {
    KyvModuleSwitches switches;
    KyvPassPosition position;
    KyvStatementLexer lexer{switches, position};

    // The lexer's notes cleared, so that a lexing shows what it notes.
    void Reset() {
        lexer.SetNewOperatorSeen(false);
        lexer.SetSubstitutionEnabled(false);
        lexer.ClearStatementMessage();
    }
};

std::string Fields(const kyv::ScannedStatement& s) {
    return std::string(s.label) + "|" + std::string(s.operation) + "|" + std::string(s.operands[0]) + "|" +
           std::string(s.operands[1]) + "|" + std::string(s.operands[2]);
}

// The directives that keep all their runs of blanks, the others that keep one, and a '%' after
// blanks, which the steps copy but pass 2 reads as a directive: never the line's own words.
TEST(Asm16Lexer, DirectiveBlanksAndPercentAfterBlanksTakeEitherWayAlike) {
    const struct {
        const char* line;
        const char* scanned;
    } cases[] = {
        {"$EMBED  a   b  c ; x", "$EMBED A B C"},
        {"  \t$target\tx  y z\t", "$TARGET X Y Z"},
        {" $INCWYX a b c d", "$INCWYX A B C D"},
        {"$incwyxdeflate  f  g;c", "$INCWYXDEFLATE F G"},
        {"$EMBED", "$EMBED"},
        {"$EMBEDX a  b  c", "$EMBEDX ABC"},
        {"$IF  a  b", "$IF AB"},
        {"\t%A   !A\t; x%1", " %A !A"},
        {" %1", " %1"},
        {"\t%V\tIS\t%1", " %V IS%1"},
        {"L1 %A B", "L1 %A B"},
    };
    KeepingFront walk;
    KeepingFront steps;
    for (const auto& c : cases) {
        walk.Reset();
        steps.Reset();
        std::string byWalk = c.line;
        std::string bySteps = c.line;
        EXPECT_EQ(walk.lexer.LexLine(byWalk, false), steps.lexer.LexLineBySteps(bySteps, false)) << c.line;
        EXPECT_EQ(byWalk, bySteps) << c.line;
        EXPECT_EQ(walk.lexer.SubstitutionEnabled(), steps.lexer.SubstitutionEnabled()) << c.line;

        std::string scanned;
        EXPECT_EQ(walk.lexer.ScanLine(scanned, c.line, false, false), c.scanned) << c.line;
        kyv::ScannedStatement statement;
        bool words = true;
        walk.lexer.ScanStatement(c.line, statement, &words);
        EXPECT_EQ(statement.text, c.scanned) << c.line;
        kyv::ScannedStatement split;
        split.text = statement.text;
        kyv::SplitStatement(split);
        EXPECT_EQ(Fields(statement), Fields(split)) << c.line;
        // Pass 2 reads a text that begins with one of these, after blanks or not, as a directive.
        const size_t head = scanned.find_first_not_of(' ');
        if (head != std::string::npos && (scanned[head] == '$' || scanned[head] == '%')) {
            EXPECT_FALSE(words) << c.line;
        }
    }
}

// Kept texts are what the macro engine scans in place of their relexed form.
TEST(Asm16Lexer, KeptTextsComeBackFromDecodingAndLexing) {
    const struct {
        const char* text;
        bool kept;
    } cases[] = {
        {" JZ $+3", true},
        {" $IF X", false},
        {" %1", true},
        {"%1", false},
        {" LI R1,A=B", true},
        {" LI R1,A==B", false},
        {" LI R1,A<B", true},
        {" LI R1,A<=B", false},
        {" X A!B", true},
        {" X A<>B", false},
        {"$EMBED a", true},
        {"$EMBED a b", true},
        {"$IF a b", false},
        {" X A\xC0"
         "B",
         false},
        {" X\tA", false},
        {" X A;", false},
        {"$ ", false},
        {"L$1 LI $,%A", true},
    };
    KeepingFront f;
    for (const auto& c : cases)
        EXPECT_EQ(KyvStatementLexer::LexKeeps(c.text), c.kept) << c.text;

    static constexpr char alphabet[] = "aB1$$%%==  \t,+:;<>!&|[]'\"-(\xC0\xCC\x01";
    std::mt19937 random(4711);
    std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
    std::uniform_int_distribution<size_t> length(0, 14);
    int kept = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string text;
        // Some after a directive that keeps all its blanks.
        if (i % 8 < 2)
            text = i % 8 == 0 ? "$EMBED " : "$target ";
        for (size_t n = length(random); n > 0; --n)
            text += alphabet[pick(random)];
        if (!KyvStatementLexer::LexKeeps(text))
            continue;
        ++kept;
        f.Reset();
        std::string again = text;
        DecodeLineText(again, DecodeOptionsAsm16(false));
        EXPECT_TRUE(f.lexer.LexLine(again, false)) << text;
        EXPECT_EQ(again, text);
        EXPECT_FALSE(f.lexer.SubstitutionEnabled()) << text;
        EXPECT_FALSE(f.lexer.NewOperatorSeen()) << text;
    }
    EXPECT_GT(kept, 3000);
}

} // namespace
} // namespace qor::test

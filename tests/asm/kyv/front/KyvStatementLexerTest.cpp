// The Kyv statement lexer on its own, built from a run state: the switches it reads there and
// holds itself, and the parameter items of a function line.
#include "asm/kyv/front/KyvStatementLexer.h"

#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

// Each case builds its own switches, position and lexer, so a message noted for one cannot show up
// in the next. The line is rewritten the same way in all four; only the message depends on the
// pass index and the syntax switch. It needs both -1 and the new syntax, and it quotes the line as
// it reads after lexing.
TEST(KyvStatementLexer, OldSyntaxConflictIsNotedOnlyWhilePreprocessingAndOnlyInTheNewSyntax) {
    struct Case {
        int32_t passIndex;
        bool oldSyntax;
        const char* message;
    };
    const Case cases[] = {
        {-1, false, " X a=b,c=d: potential conflict with old syntax"},
        {-1, true, ""},
        {0, false, ""},
        {1, false, ""},
    };
    for (const Case& c : cases) {
        KyvModuleSwitches switches;
        KyvPassPosition position;
        position.passIndex = c.passIndex;
        KyvStatementLexer lexer(switches, position);
        lexer.SetOldSyntax(c.oldSyntax);
        std::string line = " X a<>b,c==d";
        lexer.LexLine(line, false);
        EXPECT_EQ(line, " X a=b,c=d") << c.passIndex << " " << c.oldSyntax;
        EXPECT_EQ(lexer.StatementMessage(), c.message) << c.passIndex << " " << c.oldSyntax;
    }
}

// A type follows its item after a colon, and an item without one gets a lower-case "s". That "s"
// stays lower case even when keepCase is off and written types are raised: "a:i, b" gives A with
// I, but B with s. A trailing comment is dropped, and a line without operands gives an empty list.
TEST(KyvStatementLexer, ParameterItemsNameEachItemWithItsTypeOrS) {
    using Items = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        bool keepCase;
        Items items;
    };
    const Case cases[] = {
        {"f:\tXFUNC\ta:i, b, c:l", false, {{"A", "I"}, {"B", "s"}, {"C", "L"}}},
        {"f:\tXFUNC\ta:i, b, c:l", true, {{"a", "i"}, {"b", "s"}, {"c", "l"}}},
        {"\tLOCAL\tcount:i ; the loop", false, {{"COUNT", "I"}}},
        {"f:\tXFUNC", false, {}},
    };
    for (const Case& c : cases) {
        KyvModuleSwitches switches;
        KyvPassPosition position;
        switches.keepCase = c.keepCase;
        KyvStatementLexer lexer(switches, position);
        EXPECT_EQ(lexer.ParameterItems(c.text), c.items) << c.text;
    }
}

} // namespace
} // namespace qor

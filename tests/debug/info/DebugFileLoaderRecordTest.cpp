// Splitting debug-file lines into records: the keyword trie and the words and numbers of a
// record.
#include "common/UnknownValue.h"
#include "debug/info/DebugRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// The keyword decides how the numbers are read: LINE takes a decimal line and a hexadecimal
// address, while FUNCEND and BLOCK take a hexadecimal address as their first number. A decimal
// number ends at the first other character, so 12x gives 12, but a hexadecimal word with a wrong
// digit, such as 04g0, gives UnknownValue.
TEST(DebugFileLoaderRecords, KeywordsAndWords) {
    // Words count from 1 with the keyword as the first, so word2 is the one after it. The second
    // number is 0 when the record has no word 2, and UnknownValue when it has one but no readable
    // number after it.
    struct Case {
        const char* line;
        int code;
        uint32_t first;
        uint32_t second;
        const char* word2;
        const char* word3;
        const char* word4;
    };
    const Case cases[] = {
        {"FILE src|main.i", DebugCode::File, 0, UnknownValue, "src|main.i", "", ""},
        {"FILE", DebugCode::None, 0, 0, "", "", ""}, // no blank: no keyword
        {"FILEPATH/p/a b.c", DebugCode::FilePath, 0, UnknownValue, "b.c", "", ""},
        {"FILEPATH /p/a b.c", DebugCode::FilePath, 0, UnknownValue, "/p/a b.c", "", ""}, // the rest of the line
        {"line 12 0400", DebugCode::Line, 12, 0x400, "12", "0400", ""},                  // any letter case
        {"LINE\t7\t\t040A", DebugCode::Line, 7, 0x40A, "7", "040A", ""},                 // tabs are blanks
        {"LINE 12", DebugCode::Line, 12, UnknownValue, "12", "", ""},                    // truncated
        {"LINE 12x 04g0", DebugCode::Line, 12, UnknownValue, "12x", "04g0", ""},
        {"FUNCEND 0410", DebugCode::FuncEnd, 0x410, UnknownValue, "0410", "", ""},
        {"BLOCK zz", DebugCode::Block, UnknownValue, UnknownValue, "zz", "", ""},
        {"BLOCKEND 12", DebugCode::BlockEnd, 0x12, UnknownValue, "12", "", ""},
        {"DEFGLOBAL a 0012 A[2:2]s more text", DebugCode::DefGlobal, 0, 0x12, "a", "0012", "A[2:2]s more text"},
        {"DEFGLOBAL  a   0012  ", DebugCode::DefGlobal, 0, 0x12, "a", "0012", ""},
        {"ENDX", DebugCode::End, 0, 0, "", "", ""}, // the first keyword completed wins
        {"END", DebugCode::End, 0, 0, "", "", ""},
        {"KYV ", DebugCode::Kyv, 0, 0, "", "", ""},
        {"KYVLIST 3 41A 20", DebugCode::KyvList, 3, 0x41A, "3", "41A", "20"},
        {"WyxName ALGO 0200", DebugCode::WyxName, 0, 0x200, "ALGO", "0200", ""},
        {"RODEVEVIZA DEBUG FORMAT", DebugCode::None, 0, UnknownValue, "DEBUG", "FORMAT", ""},
        {"DIR x", DebugCode::Dir, 0, UnknownValue, "x", "", ""},
        {"", DebugCode::None, 0, 0, "", "", ""},
        {"FUNC \x01 2", DebugCode::Func, 0, 0, "", "", ""}, // a word starts above the blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh record for each row, so no row can pass on words left by the one before; reuse
        // has its own test below.
        DebugRecord record;
        record.Parse(c.line);
        EXPECT_EQ(record.Code(), c.code);
        EXPECT_EQ(record.FirstNumber(), c.first);
        EXPECT_EQ(record.SecondNumber(), c.second);
        EXPECT_EQ(record.Word(2), c.word2);
        EXPECT_EQ(record.Word(3), c.word3);
        EXPECT_EQ(record.Word(4), c.word4);
        EXPECT_TRUE(record.CaseSensitive());
    }
}

TEST(DebugFileLoaderRecords, EmptyRecordAndReuse) {
    DebugRecord record;
    EXPECT_EQ(record.Text(), "");
    EXPECT_EQ(record.Code(), DebugCode::None);
    EXPECT_EQ(record.FirstNumber(), 0u);
    EXPECT_EQ(record.SecondNumber(), 0u);
    record.Parse("DEFLOCAL x 3 I");
    record.Parse("END");
    EXPECT_EQ(record.Word(2), "");
    EXPECT_EQ(record.Word(4), "");
}

// With false as second argument a keyword has to cover the whole text; with true the match ends at
// the first keyword completed and ignores the rest.
TEST(DebugFileLoaderRecords, TrieWithoutStopNeedsTheWholeText) {
    const TokenTrie& keywords = DebugKeywords();
    // The number of keywords is pinned, so a keyword added to the table needs a change here as
    // well.
    ASSERT_EQ(DebugKeywordRows().size(), 18u);
    // Checked with ASSERT because the next line reads through the pointer.
    ASSERT_NE(keywords.Match("funcend ", false), nullptr);
    EXPECT_EQ(keywords.Match("funcend ", false)->code, DebugCode::FuncEnd);
    EXPECT_EQ(keywords.Match("FUNC ", false)->code, DebugCode::Func);
    EXPECT_EQ(keywords.Match("FUNC x", false), nullptr);
    EXPECT_EQ(keywords.Match("FUNC", false), nullptr);
    EXPECT_EQ(keywords.Match("", true), nullptr);
    EXPECT_EQ(keywords.Match("\xC4ND", true), nullptr); // bytes above 0x7F never fold

    // A table of its own, matched with case.
    const TokenRow rows[] = {{"ab", 1}, {"abc", 2}, {"B", 3}};
    // In this table "ab" is the start of "abc", so the text "abc" gives code 2 when all of it must
    // match and code 1 when the first completed keyword wins. Matched with case, "b" does not find
    // "B".
    TokenTrie trie(rows, true);
    EXPECT_EQ(trie.Match("abc", false)->code, 2);
    EXPECT_EQ(trie.Match("abc", true)->code, 1);
    EXPECT_EQ(trie.Match("b", true), nullptr);
    EXPECT_EQ(trie.Match("Bx", true)->code, 3);
}

} // namespace
} // namespace qor

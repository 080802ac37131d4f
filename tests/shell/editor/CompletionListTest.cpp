// The completion list: which typed words start it, the items for a prefix in C and assembler
// sources, and a chosen prefix item reopening the list.
#include "shell/editor/CompletionList.h"

#include "tools/docs/LibraryIndex.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// The number is the caret column, and the word is what stands directly before it: in the last
// line, column 5 stops at "print" and the text behind it is ignored. One character is too short,
// and "12" is refused while "a12" passes.
TEST(CompletionWordBeforeTheCaret, NeedsTwoCharactersNotAllDigits) {
    EXPECT_EQ(CompletionWord("  x = pr", 8), "pr");
    EXPECT_EQ(CompletionWord("  x = p", 7), "");
    EXPECT_EQ(CompletionWord("  x = 12", 8), "");
    EXPECT_EQ(CompletionWord("  x = a12", 9), "a12");
    EXPECT_EQ(CompletionWord("print(x", 5), "print");
}

struct Completion : ::testing::Test {
    LibraryIndex index;
    LibraryMatchList matches;
    std::string text;

    // The entries differ on purpose: print_int has arguments for both languages, c_print has none
    // for assembler, and PRINT_MAX is a symbol.
    void SetUp() override {
        ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, "print_int", "void", "int v", "R1: v", ""));
        ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, "c_print", "void", "char *s", "", ""));
        ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Symbol, {}, "PRINT_MAX", "40", "", "", ""));
    }
};

TEST_F(Completion, AssemblerSourcesListOnlyFunctionsWithAssemblerArguments) {
    // The exact text shows that c_print and PRINT_MAX are both left out for assembler.
    ASSERT_TRUE(CompletionListFor(index, "print", TipSourceKind::Asm, matches, text));
    EXPECT_EQ(text, "print_int(R1: v)");
    ASSERT_TRUE(CompletionListFor(index, "print", TipSourceKind::C, matches, text));
    // The typed word need not be the start of a name: "print" also brings up c_print.
    EXPECT_NE(text.find("c_print"), std::string::npos) << text;
    EXPECT_NE(text.find("print_int"), std::string::npos) << text;
    EXPECT_FALSE(CompletionListFor(index, "zzz", TipSourceKind::C, matches, text));
}

TEST(CompletionPrefixItem, ReopensWithTheTextBeforeTheDots) {
    // The three dots mark an item that stands for a prefix. Without them nothing is reopened, and
    // the item counts as an ordinary name.
    EXPECT_EQ(ReopenedPrefix("pr1..."), "pr1");
    EXPECT_FALSE(ReopenedPrefix("print_int"));
}

} // namespace
} // namespace qor

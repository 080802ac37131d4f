#include "common/SemicolonLists.h"
#include "common/MacroIdentifier.h"
#include "common/RegisterNames.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(ParseRegisterName, Table) {
    struct Case {
        const char* text;
        int number;
    };
    const Case cases[] = {
        {"  r7l", 7}, {"R0", 0},   {"r5H", 5}, {"\t\x01R3", 3}, {"R8", -1},  {"R7X", -1},  {"R7 ", -1},
        {"R", -1},    {"R12", -1}, {"X7", -1}, {"", -1},        {"   ", -1}, {"R7hl", -1}, {"R-1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRegisterName(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(RegisterName(6), "R6");
}

TEST(SplitSemicolonList, Table) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {" a ;; b;", {"a", "b"}},
        {"", {}},
        {";;; ", {}},
        {"one", {"one"}},
        {"x y ;z\t", {"x y", "z"}},
        {"\xE4\xF6;\xC0", {"\xE4\xF6", "\xC0"}}, // bytes above 0x7F are text, not blanks
    };
    for (const Case& c : cases) {
        std::vector<std::string> items{"stale"};
        SplitSemicolonList(c.text, items);
        EXPECT_EQ(items, c.items) << '"' << c.text << '"';
    }
}

TEST(SemicolonLists, JoinAddUniqueAppend) {
    EXPECT_EQ(JoinSemicolonList({"a", "b", "c"}), "a; b; c");
    EXPECT_EQ(JoinSemicolonList({}), "");
    std::vector<std::string> items{"Lib"};
    EXPECT_FALSE(AddUniqueNoCase("LIB", items));
    EXPECT_TRUE(AddUniqueNoCase("inc", items));
    AppendStringArray(items, {"x", "y"});
    EXPECT_EQ(items, (std::vector<std::string>{"Lib", "inc", "x", "y"}));
}

TEST(MakeMacroIdentifier, Table) {
    EXPECT_EQ(MakeMacroIdentifier("my-lib.c"), "_MY_LIB_C");
    EXPECT_EQ(MakeMacroIdentifier(""), "_");
    EXPECT_EQ(MakeMacroIdentifier("a9 Z"), "_A9_Z");
    EXPECT_EQ(MakeMacroIdentifier("\xE4x"), "__X");
}

// The $(NAME) table: expansion, substitution, the value-length order and the loop guards.
#include "project/UserVariables.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Runs a table of named values in both directions: Expand turns $(NAME) references into values,
// and SubstituteVariables turns folder paths back into references. Values may refer to other
// variables, so both directions repeat their work and need a stop against loops. When they stop
// that way, the caller's text stays as it was. The last argument of Set marks a value as a folder,
// which drops its trailing separator.
TEST(UserVariables, ExpandTable) {
    UserVariables vars;
    vars.Set("QorlanDir", "C:\\Q", true);
    vars.Set("IncDir", "$(QorlanDir)\\include", true);
    vars.Set("LibDir", "C:\\Q\\lib", true);
    vars.Set("CurrentConfig", "Debug", false);
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"$(libdir)", "C:\\Q\\lib\\"},
        {"$(LIBDIR)", "C:\\Q\\lib\\"},
        {"$(LibDir)", "C:\\Q\\lib\\"},
        {"$(IncDir)", "C:\\Q\\include\\"},
        {"$(LibDir)\\x.a", "C:\\Q\\lib\\x.a"},
        {"$(LibDir)/x.a", "C:\\Q\\lib/x.a"},
        {"$(Unknown)", "\\"},
        {"$()", "\\"},
        {"abc$(LibDir", "abc$(LibDir"},
        {"$(CurrentConfig).hex", "Debug\\.hex"},
        {"-L$(LibDir) -I$(IncDir)", "-LC:\\Q\\lib\\ -IC:\\Q\\include\\"},
        {"no references", "no references"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string error;
        EXPECT_TRUE(vars.Expand(text, &error)) << c.text << ": " << error;
        EXPECT_EQ(text, c.expanded) << c.text;
    }
}

TEST(UserVariables, SetGetAndRemove) {
    UserVariables vars;
    vars.Set("Dir", "C:\\dir\\", true);
    EXPECT_EQ(vars.Get("dir"), "C:\\dir");
    // Another spelling replaces the same variable, so the count stays 1; without the folder flag
    // the trailing backslash is kept.
    vars.Set("DIR", "C:\\dir\\", false);
    EXPECT_EQ(vars.Get("Dir"), "C:\\dir\\");
    EXPECT_EQ(vars.Count(), 1u);
    vars.Set("Dir", "/home/u/", true);
    EXPECT_EQ(vars.Get("Dir"), "/home/u");
    vars.Set("Root", "/", true); // the root keeps its only character
    EXPECT_EQ(vars.Get("Root"), "/");
    // An empty value removes the variable: Dir goes and Root remains.
    vars.Set("dir", "", true);
    EXPECT_EQ(vars.Get("Dir"), "");
    EXPECT_EQ(vars.Count(), 1u);
    // Neither an empty value for an unknown name nor an empty name adds anything.
    vars.Set("Absent", "", false);
    vars.Set("", "value", false);
    EXPECT_EQ(vars.Count(), 1u);
    vars.Clear();
    EXPECT_EQ(vars.Count(), 0u);
    EXPECT_EQ(vars.Get("Root"), "");
}

TEST(UserVariables, BucketsFoldCase) {
    // Worked out independently from the hash's definition.
    EXPECT_EQ(UserVariables::Bucket("QorlanDir"), 47u);
    // Both spellings must fall into one bucket, or a search by bucket would miss a name written in
    // another case.
    EXPECT_EQ(UserVariables::Bucket("LibDir"), 103u);
    EXPECT_EQ(UserVariables::Bucket("libdir"), 103u);
    EXPECT_EQ(UserVariables::Bucket("CurrentConfig"), 79u);
    EXPECT_EQ(UserVariables::Bucket("a_very_long_variable_name_x"), 45u);
}

TEST(UserVariables, SubstituteVariables) {
    UserVariables vars;
    vars.Set("QorlanDir", "C:\\Q", true);
    // The match ignores case but must end at a folder boundary, so C:\Q is replaced in the first
    // path and not inside C:\Q2.
    std::string text = "c:\\q\\lib;C:\\Q2\\lib";
    EXPECT_EQ(vars.SubstituteVariables(text), 1);
    EXPECT_EQ(text, "$(QorlanDir)\\lib;C:\\Q2\\lib");

    std::string none = "D:\\other;C:\\Qx";
    EXPECT_EQ(vars.SubstituteVariables(none), 0);
    EXPECT_EQ(none, "D:\\other;C:\\Qx");

    // The end of the text counts as a boundary too.
    std::string whole = "C:\\Q";
    EXPECT_EQ(vars.SubstituteVariables(whole), 1);
    EXPECT_EQ(whole, "$(QorlanDir)");
}

TEST(UserVariables, SubstitutionPrefersTheMostSpecificFolder) {
    UserVariables vars;
    vars.Set("QorlanDir", "/opt/qorlan", true);
    std::string include = "/opt/qorlan/include";
    vars.SubstituteVariables(include);
    vars.Set("IncDir", include, true);
    EXPECT_EQ(vars.Get("IncDir"), "$(QorlanDir)/include");

    // The stored value is in substituted form: a second walk finds it after the first replaced
    // the root.
    std::string path = "/OPT/qorlan/include/sys;/opt/qorlan/lib";
    // The first walk replaces the root in both paths, which makes two. The text then holds
    // $(QorlanDir)/include, the value of IncDir, and replacing that is the third.
    EXPECT_EQ(vars.SubstituteVariables(path), 3);
    EXPECT_EQ(path, "$(IncDir)/sys;$(QorlanDir)/lib");
}

TEST(UserVariables, EqualLengthsKeepTheOrderTheyWereSetIn) {
    UserVariables vars;
    // Both values have the same length and match the text ignoring case, so only the order of
    // setting decides.
    vars.Set("First", "/a/b", false);
    vars.Set("Second", "/A/B", false);
    std::string text = "/a/b";
    EXPECT_EQ(vars.SubstituteVariables(text), 1);
    EXPECT_EQ(text, "$(First)");

    vars.Set("First", "/a/b", false); // set again: now the later one
    text = "/a/b";
    vars.SubstituteVariables(text);
    EXPECT_EQ(text, "$(Second)");
}

TEST(UserVariables, LoopsAreReportedAndLeaveTheText) {
    UserVariables vars;
    vars.Set("CurrentConfig", "$(CurrentConfig)", false);
    vars.Set("ProjectName", "x$(ProjectName)", false);
    // A leads to B, whose value leads back to A under the spelling $(a). The error quotes the
    // reference that closes the loop as it is spelled there.
    vars.Set("A", "$(B)", false);
    vars.Set("B", "a$(a)", false);
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"$(CurrentConfig)", "Recursive user variable $(CurrentConfig)"},
        {"pre $(ProjectName) post", "Recursive user variable $(ProjectName)"},
        {"$(A)", "Recursive user variable $(a)"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string error;
        EXPECT_FALSE(vars.Expand(text, &error)) << c.text;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(vars.Expanded(c.text), c.text);
    }
}

TEST(UserVariables, DeepNestingAndRunawayGrowthStop) {
    UserVariables chain;
    // No name repeats in this chain, so a limit on the depth has to stop it: V0 to V31 are opened
    // and V32 is reported.
    for (int i = 0; i < 40; ++i)
        chain.Set("V" + std::to_string(i), "$(V" + std::to_string(i + 1) + ")", false);
    std::string text = "$(V0)";
    std::string error;
    EXPECT_FALSE(chain.Expand(text, &error));
    EXPECT_EQ(text, "$(V0)");
    EXPECT_EQ(error, "Recursive user variable $(V32)");

    // Eight levels of eight references each would be 16 million copies.
    UserVariables fan;
    // The nesting ends at F8, far less deep than the chain above got, so the growth itself must be
    // limited.
    for (int i = 0; i < 8; ++i) {
        std::string value;
        for (int k = 0; k < 8; ++k)
            value += "$(F" + std::to_string(i + 1) + ")";
        fan.Set("F" + std::to_string(i), value, false);
    }
    fan.Set("F8", "leaf", false);
    text = "$(F0)";
    EXPECT_FALSE(fan.Expand(text, &error));
    EXPECT_EQ(text, "$(F0)");
    EXPECT_FALSE(error.empty());
}

TEST(UserVariables, SubstitutionLoopGivesTheTextBack) {
    UserVariables vars;
    // The value of A occurs in the text, giving $(A)\x; that holds the value of B, giving $(B)\x
    // again, and so on. The result is 0 replacements and the original text.
    vars.Set("A", "$(B)", false);
    vars.Set("B", "$(A)", false);
    std::string text = "$(B)\\x";
    EXPECT_EQ(vars.SubstituteVariables(text), 0);
    EXPECT_EQ(text, "$(B)\\x");
}

} // namespace
} // namespace qor

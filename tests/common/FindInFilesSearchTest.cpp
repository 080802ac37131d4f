// Find in Files over line arrays: which texts are expressions, case and whole-word rules, the
// result lines and counters.
#include "common/FindInFilesSearch.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Each test gives a search text to Begin, passes line arrays to SearchFile, then checks the
// collected lines and counters. The search writes into the results vector it was constructed with,
// so results is declared first and exists before search refers to it. Begin has to run before
// Hits: it writes the heading that Hits skips, and skipping an element of an empty vector is
// undefined. Results pile up across files until the next Begin, so a second Hits call would return
// the earlier lines too.
struct Search {
    std::vector<std::string> results;
    FindInFilesSearch search{results};
    std::string error;

    bool Begin(std::string_view text, bool matchCase = false, bool wholeWord = false) {
        return search.Begin(text, matchCase, wholeWord, error);
    }
    // The result lines after the "Searching for" line.
    std::vector<std::string> Hits(const std::vector<std::string>& lines) {
        search.SearchFile(lines, "f.s");
        return {results.begin() + 1, results.end()};
    }
};

} // namespace

TEST(FindInFiles, WhichTextsAreExpressions) {
    struct Case {
        const char* text;
        bool expression;
        std::vector<std::string> hits;
    };
    const std::vector<std::string> lines = {"abbb", "a/b", "x//y", "/a here", "nothing"};
    // An expression needs something between two slashes. "//" has nothing there and "/a" has no
    // closing slash, so both are searched literally, slashes included: "/a" hits "/a here" but not
    // "a/b".
    const Case cases[] = {
        {"/ab+/", true, {"f.s(1): abbb"}},
        {"//", false, {"f.s(3): x//y"}},
        {"/a", false, {"f.s(4): /a here"}},
    };
    for (const Case& c : cases) {
        Search run;
        ASSERT_TRUE(run.Begin(c.text)) << c.text;
        EXPECT_EQ(run.search.RegularExpression(), c.expression) << c.text;
        EXPECT_EQ(run.results.front(), std::string("Searching for \"") + c.text + "\"...");
        EXPECT_EQ(run.Hits(lines), c.hits) << c.text;
    }
}

TEST(FindInFiles, ExpressionThatDoesNotCompile) {
    Search run;
    EXPECT_FALSE(run.Begin("/a(b/"));
    EXPECT_TRUE(run.search.CompileError());
    EXPECT_TRUE(run.error.starts_with("Invalid Regular Expression:\r\n")) << run.error;
    // The text after the heading is the compiler's explanation, so the test requires that there is
    // one without fixing its wording.
    EXPECT_GT(run.error.size(), std::string_view("Invalid Regular Expression:\r\n").size());
    EXPECT_EQ(run.results, std::vector<std::string>{"Searching for \"/a(b/\"..."});
}

TEST(FindInFiles, CaseAndLinesAsWritten) {
    const std::vector<std::string> lines = {"call FOO", "no", "x = foo(1)", "Foo Foo Foo"};
    Search ignoring;
    ASSERT_TRUE(ignoring.Begin("Foo"));
    EXPECT_EQ(ignoring.Hits(lines),
              (std::vector<std::string>{"f.s(1): call FOO", "f.s(3): x = foo(1)", "f.s(4): Foo Foo Foo"}));
    // Lines are counted, not matches: "Foo Foo Foo" adds one, which gives 3.
    EXPECT_EQ(ignoring.search.HitLines(), 3);

    Search matching;
    ASSERT_TRUE(matching.Begin("Foo", true));
    EXPECT_EQ(matching.Hits(lines), std::vector<std::string>{"f.s(4): Foo Foo Foo"});
    EXPECT_EQ(matching.search.HitLines(), 1);

    // An expression ignores case unless match case is set.
    Search expression;
    ASSERT_TRUE(expression.Begin("/fo+/"));
    EXPECT_EQ(expression.Hits(lines).size(), 3u);
}

TEST(FindInFiles, WholeWord) {
    struct Case {
        const char* line;
        bool hit;
    };
    // An underscore counts as part of a word, so "x_y" is no hit. In "xx x" the first two
    // candidates are rejected and the search must go on to the last x.
    const Case cases[] = {
        {"a=x;", true}, {"box", false}, {"x_y", false}, {"x", true}, {"(x)", true}, {"xx x", true}, {"xx", false},
    };
    for (const char* text : {"x", "/x/"}) {
        for (const Case& c : cases) {
            Search run;
            ASSERT_TRUE(run.Begin(text, false, true));
            EXPECT_EQ(run.Hits({c.line}).size(), c.hit ? 1u : 0u) << text << " in " << c.line;
        }
    }
}

TEST(FindInFiles, CountersAndLineNumbers) {
    Search run;
    ASSERT_TRUE(run.Begin("ab"));
    run.search.SearchFile(std::vector<std::string>{"ab ab ab"}, "one.c");
    run.search.SearchFile(std::vector<std::string>{"none", "x", "AB"}, "two.c");
    run.search.SearchFile(std::vector<std::string>{"none"}, "three.c");
    EXPECT_EQ(run.results, (std::vector<std::string>{"Searching for \"ab\"...", "one.c(1): ab ab ab", "two.c(3): AB"}));
    // Files without a hit count as searched, and line numbers start at 1 in each file.
    EXPECT_EQ(run.search.FilesSearched(), 3);
    EXPECT_EQ(run.search.FilesWithHits(), 2);
    EXPECT_EQ(run.search.HitLines(), 2);

    // Begin starts over.
    ASSERT_TRUE(run.Begin("zz"));
    EXPECT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.search.FilesSearched(), 0);
}

// An expression that matches the empty text, with whole word on, steps past every rejected
// empty match and ends.
TEST(FindInFiles, EmptyMatchWithWholeWordFinishes) {
    Search run;
    ASSERT_TRUE(run.Begin("/z*/", false, true));
    // In "abc" z* matches only empty text, which whole word rejects at each position. In "q z" the
    // search gets past those to the z standing alone.
    EXPECT_EQ(run.Hits({"abc", "q z"}), std::vector<std::string>{"f.s(2): q z"});
}

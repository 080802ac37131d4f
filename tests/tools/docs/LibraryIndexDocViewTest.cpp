// Documentation pages: the root, library, group and entry pages of the fixture library's index
// against golden Markdown, and the linking rules of descriptions.
#include "tools/docs/LibraryIndexDocView.h"
#include "tests/support/FixturePath.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/support/DocIndexDouble.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/LibraryIndex.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Parses index bytes into records through ReadLibraryIndex. A refused index is recorded as a test
// failure with its error text, but the helper still returns what was read, so the calling test
// goes on with a list that may be empty.
std::vector<LibraryIndexRecord> Read(const std::string& data) {
    std::vector<LibraryIndexRecord> entries;
    std::string error;
    EXPECT_TRUE(ReadLibraryIndex(data, entries, error)) << error;
    return entries;
}

// Takes source lines with documentation comments through the parser and the index writer, then
// reads the result back as records. The index name lib.lix is what gives page names such as
// ";IDX;lib;tools". The parser's messages are collected but not checked.
std::vector<LibraryIndexRecord> IndexOfSource(const std::vector<std::string>& lines) {
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseSourceFile(messages, "t.s", lines);
    return Read(BuildLibraryIndex(doc.Model(), "lib.lix"));
}

// Runs one set of page requests against whichever index is passed, so both index implementations
// are held to the same golden files.
void ExpectGoldenPages(const DocIndexIf& index) {
    test::RecordingDocLocator locator;
    locator.known = {"dsp_fir_init", "Filter functions"};
    DocPageGenerator pages(index, locator);
    for (const char* target : {";ROOT;", ";ROOT;mylib", ";IDX;mylib;filters", "dsp_fir_init", "FIR_STATE", "FIR_MONO",
                               "FIR_MAX_TAPS", "firguide", "FIR_MODE"}) {
        std::string file = target;
        // A semicolon in a target becomes an underscore in the file name, so ";ROOT;mylib" is
        // compared with doc/pages/_ROOT_mylib.md.
        std::replace(file.begin(), file.end(), ';', '_');
        std::string page;
        EXPECT_TRUE(pages.GenerateDocPage(target, page)) << target;
        EXPECT_EQ(page, test::ReadFileBytes(test::FixturePath("doc/pages/" + file + ".md"))) << target;
    }
    // Text placed in the page beforehand shows that a refused request leaves the caller's string
    // alone. An unknown group, an unknown name and an empty target are all refused.
    std::string page = "unchanged";
    EXPECT_FALSE(pages.GenerateDocPage(";IDX;mylib;nothing", page));
    EXPECT_FALSE(pages.GenerateDocPage("no_such_name", page));
    EXPECT_FALSE(pages.GenerateDocPage("", page));
    EXPECT_EQ(page, "unchanged");
}

TEST(DocPages, FixtureIndexGivesTheGoldenPages) {
    ExpectGoldenPages(test::DocIndexDouble(Read(test::ReadFileBytes(test::FixturePath("doc/golden/mylib.lix")))));
}

// The editor's own index, loaded from the same file, gives the same pages.
TEST(DocPages, EditorIndexGivesTheGoldenPages) {
    LibraryIndex index;
    std::string error;
    ASSERT_TRUE(index.LoadIndexFile(test::FixturePath("doc/golden/mylib.lix"), error)) << error;
    const LibraryIndexDocView view(index);
    ExpectGoldenPages(view);
    // A reload drops the records of the entries before it.
    index.Clear();
    EXPECT_TRUE(view.FindMatches("dsp_fir_init", 2, DocSearchMatchCase | DocSearchWholeName).empty());
}

TEST(DocPages, TildeTargetsLocateAndAlwaysAnswerTrue) {
    test::DocIndexDouble index({});
    test::RecordingDocLocator locator;
    locator.known = {"known"};
    DocPageGenerator pages(index, locator);
    std::string page = "kept";
    // A target starting with a tilde only moves to a place and produces no text. The result is
    // true for both names, so the outcome shows only in the locator: 0 for the known name, -1 for
    // the unknown one.
    EXPECT_TRUE(pages.GenerateDocPage("~known", page));
    EXPECT_TRUE(pages.GenerateDocPage("~unknown", page));
    EXPECT_EQ(page, "kept");
    EXPECT_EQ(locator.located, (std::vector<int>{0, -1}));
}

TEST(DocPages, RootPageListsAtMostTwentyLibraries) {
    std::vector<LibraryIndexRecord> entries;
    // Numbering from 100 gives every name three digits, so name order equals creation order. With
    // 25 libraries, lib100 to lib119 fill the twenty places and lib120 is the first one left out.
    for (int i = 0; i < 25; ++i) {
        LibraryIndexRecord library;
        library.name = ";ROOT;lib" + std::to_string(100 + i);
        library.text = "Library " + std::to_string(i);
        library.kind = LibraryEntryKind::PseudoPage;
        entries.push_back(library);
    }
    test::DocIndexDouble index(entries);
    test::RecordingDocLocator locator;
    std::string page;
    // The target is in lower case while the entries are stored under ";ROOT;", so this also covers
    // matching without regard to case.
    ASSERT_TRUE(DocPageGenerator(index, locator).GenerateDocPage(";root;", page));
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 20);
    EXPECT_NE(page.find("lib119"), std::string::npos);
    EXPECT_EQ(page.find("lib120"), std::string::npos);
}

TEST(DocPages, DescriptionLinks) {
    // The first two groups differ only in case, which makes the reference @mixgroup ambiguous. The
    // tools group has no such double and can be linked.
    const std::vector<std::string> lines{";!DefGroup: mixgroup Mixing",
                                         ";!DefGroup: MIXGROUP Other mixing",
                                         ";!DefGroup: tools Tools",
                                         "",
                                         ";!Group: tools",
                                         ";!Function: void abc(void)",
                                         "",
                                         ";!Group: tools",
                                         ";!Function: void mixer_fn(void)",
                                         "",
                                         ";!Group: mixgroup",
                                         ";!Function: void alpha_fn(void)",
                                         ";!Brief: see @mixgroup, @tools and mixer_fn,",
                                         ";!  not alpha_fn nor abc.",
                                         ";!`\tcode_line(mixer_fn);",
                                         ";!  after"};
    test::DocIndexDouble index(IndexOfSource(lines));
    test::RecordingDocLocator locator;
    DocPageGenerator pages(index, locator);
    std::string page;
    ASSERT_TRUE(pages.GenerateDocPage("alpha_fn", page));
    // Comparison starts at the description and skips the heading parts of the page. If "see " were
    // absent, substr would throw and the test would fail there.
    const std::string description = page.substr(page.find("see "));
    // Only @tools and mixer_fn become links. The ambiguous @mixgroup stays as text, as do
    // alpha_fn, whose own page this is, and abc. Inside the code block mixer_fn is not linked
    // either.
    EXPECT_EQ(description, "see @mixgroup, [Tools](;IDX;lib;tools) and [mixer\\_fn](mixer\\_fn),\n\nnot alpha\\_fn nor "
                           "abc\\.\n\n```\n\ncode\\_line\\(mixer\\_fn\\);\n\n```\n\nafter");
    // A group page whose name two groups share ignoring case gives no page.
    EXPECT_FALSE(pages.GenerateDocPage(";IDX;lib;mixgroup", page));
}

TEST(DocPages, ScanIdentifierReadsNamesAndReferences) {
    // The length counts characters of the source text, not of the name. "dsp\_fir\_run" takes 13
    // characters with its two backslashes, while the name has 11. A reference counts its @ sign,
    // and the dot ending "@grp." is left out, giving 4.
    const struct {
        const char* text;
        bool found;
        const char* name;
        bool reference;
        size_t length;
    } cases[] = {
        {"dsp\\_fir\\_run(x)", true, "dsp_fir_run", false, 13},
        {"@grp?Title rest", true, "grp?Title", true, 10},
        {"@lib:grp.sub end", true, "lib:grp.sub", true, 12},
        {"@grp. end", true, "grp", true, 4},
        {"9lives", false, "", false, 0},
    };
    for (const auto& c : cases) {
        std::string name;
        bool reference = false;
        size_t length = 0;
        ASSERT_EQ(ScanIdentifier(c.text, name, reference, length), c.found) << c.text;
        if (!c.found)
            continue;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(reference, c.reference) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
}

} // namespace
} // namespace qor

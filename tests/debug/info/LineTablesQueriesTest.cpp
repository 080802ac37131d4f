// The listing queries over the line tables: reading them through the debug-file loader, and
// moving between addresses, listing lines and source lines.
#include "buildsys/LineDatabase.h"
#include "buildsys/LineTables.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debug/support/ListingDoubles.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

// Drives a CStep over a LineDatabase and compares its answers with numbers set up in the test. The
// database holds two kinds of address: Kyv code words, looked up with an empty module name, and
// Wyx words, looked up by module. The first test fills it through CBuild, with the step set as
// reader of the listing tables; the others write the entries directly. The doubles supply source
// lookup, debug bar, chooser and documents, and a test changes them between calls to steer the
// next answer.
class LineTablesQueries : public ::testing::Test {
protected:
    LineDatabase lines;
    test::TableSourceLookup sources;
    test::FakeDebugBar bar;
    test::ScriptedChooser chooser;
    test::RecordingDocuments documents;
    // Declared last, so the members it is given are constructed before it and destroyed after it.
    CStep step{lines, {sources, bar, chooser, documents}};
};

TEST_F(LineTablesQueries, LoaderReadsTablesWhoseFirstCodeWordIsOnListingLineZero) {
    std::string folder = test::ScratchFolder();
    std::filesystem::copy_file(test::FixturePath("app/build/app.mp"), folder + "x.mp");
    ListingTables tables;
    tables.AddKyv(0x100, 0);
    tables.AddKyv(0x101, 1);
    tables.WyxProgram("Filter")->pairs = {{0, 2}, {1, 3}};
    std::string records = "RODEVEVIZA DEBUG FORMAT\r\nFILE src|main.i\r\nLINE 5 0100\r\n";
    test::WriteFileBytes(folder + "x.dbg", records + FormatLineTables(tables));

    ScriptedPrompt prompt;
    std::vector<std::string> output;
    CBuild build(prompt, lines);
    build.SetListingTableReader(&step);
    step.SetDebugOutput([&output](const std::string& line) { output.push_back(line); });
    // The test puts x.mp and x.dbg in the folder but no x.hex, and the load must still succeed.
    ASSERT_TRUE(build.LoadDebugFile({folder + "x.hex", folder}));
    EXPECT_TRUE(prompt.Messages().empty()) << prompt.Messages().front().text;
    EXPECT_EQ(lines.ListingIndex().Find(0), 0x100);
    // The table was written as "Filter"; module names match whatever their case.
    EXPECT_EQ(lines.FindModule("filter")->Line(1), 3);

    // The same file cut off inside the Wyx table: the loader warns, the reason goes to the
    // debugger output.
    std::string whole = records + FormatLineTables(tables);
    test::WriteFileBytes(folder + "x.dbg", whole.substr(0, whole.size() - 5));
    build.ClearDebugInfoLoaded();
    // Damaged tables do not fail the load: it returns true and the user gets a warning.
    ASSERT_TRUE(build.LoadDebugFile({folder + "x.hex", folder}));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, folder + "x.dbg(4): WARNING: Incompatible Debug Information, Please rebuild!");
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0], "Wyx line table Filter: 1 pairs ending at address 0 line 2, but the header says 2 pairs "
                         "ending at address 1 line 3");
}

TEST_F(LineTablesQueries, AddressesAndListingLinesMapBothWays) {
    lines.SetListingLine(0x400, 10);
    lines.SetListingLine(0x401, 11);
    lines.FindOrAddModule("Alpha").SetLine(5, 20);
    lines.FindOrAddModule("Beta").SetLine(7, 20);
    lines.FindOrAddModule("Beta").SetLine(0, 0);
    lines.FindOrAddModule("Beta").SetLine(8, 30);

    // Both start with values the Kyv lookup could not leave by chance: it must set the flag to
    // false, yet leave the module name alone.
    bool isWyx = true;
    std::string module = "untouched";
    EXPECT_EQ(step.AddressOfListingLine(11, isWyx, module), 0x401);
    EXPECT_FALSE(isWyx);
    EXPECT_EQ(module, "untouched");
    EXPECT_EQ(step.AddressOfListingLine(20, isWyx, module), 5); // the first module in order
    EXPECT_TRUE(isWyx);
    EXPECT_EQ(module, "Alpha");
    EXPECT_EQ(step.AddressOfListingLine(30, isWyx, module), 8);
    EXPECT_EQ(module, "Beta");
    EXPECT_EQ(step.AddressOfListingLine(12, isWyx, module), -1);

    // An empty module asks for a Kyv address. Unmapped and negative addresses and unknown modules
    // give -1, and looking up "Gamma" is no error.
    struct Case {
        int32_t address;
        const char* module;
        int32_t line;
    } cases[] = {
        {0x400, "", 10}, {0x401, "", 11}, {0x1234, "", -1}, {0x3FF, "", -1},    {-1, "", -1},     {5, "alpha", 20},
        {7, "BETA", 20}, {0, "Beta", -1}, {9, "Beta", -1},  {2048, "Beta", -1}, {5, "Gamma", -1}, {-3, "Alpha", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step.ListingLineOfAddress(c.address, c.module), c.line) << c.address << " " << c.module;
}

TEST_F(LineTablesQueries, SourceLinesFindTheirListingLine) {
    lines.SetListingLine(0x400, 10);
    lines.FindOrAddModule("A").SetLine(3, 40);
    lines.FindOrAddModule("B").SetLine(3, 50);
    sources.code[{"main.s", 7}] = {{0x400, false, "", {}}};
    sources.code[{"main.s", 8}] = {{0x500, false, "", {}}};
    sources.code[{"shared.inc", 2}] = {{3, true, "A", {}}, {3, true, "B", {}}};

    int32_t listingLine = 99;
    EXPECT_EQ(step.ListingLineOfSourceLine(listingLine, "main.s", 7), ListingLookup::Found);
    EXPECT_EQ(listingLine, 10);
    EXPECT_EQ(step.ListingLineForToggle(listingLine, "main.s", 8), ListingLookup::None); // code but no listing
    EXPECT_EQ(listingLine, -1);
    EXPECT_EQ(step.ListingLineOfSourceLine(listingLine, "main.s", 9), ListingLookup::None);
    // With one code address or none there is nothing to choose, so the user is not asked.
    EXPECT_EQ(chooser.shown, 0);

    // Code in two Wyx programs and no core selected: the user chooses.
    chooser.choice = 1;
    EXPECT_EQ(step.ListingLineOfSourceLine(listingLine, "shared.inc", 2), ListingLookup::Found);
    EXPECT_EQ(listingLine, 50);
    chooser.accept = false;
    // Cancelling also resets the line to -1, so the 50 of the call before does not survive.
    EXPECT_EQ(step.ListingLineOfSourceLine(listingLine, "shared.inc", 2), ListingLookup::Cancelled);
    EXPECT_EQ(listingLine, -1);
    EXPECT_EQ(chooser.shown, 2);

    // A selected core with a program loaded decides; one without, or with another program,
    // leaves it to the user.
    bar.selectedCore = 2;
    bar.cores[2] = {4, "a"};
    EXPECT_EQ(step.ListingLineOfSourceLine(listingLine, "shared.inc", 2), ListingLookup::Found);
    EXPECT_EQ(listingLine, 40);
    EXPECT_EQ(chooser.shown, 2);
    bar.cores[2] = {5, "a"};
    EXPECT_EQ(step.ListingLineOfSourceLine(listingLine, "shared.inc", 2), ListingLookup::Cancelled);
    bar.cores[2] = {1, "Other"};
    EXPECT_EQ(step.ListingLineOfSourceLine(listingLine, "shared.inc", 2), ListingLookup::Cancelled);
    EXPECT_EQ(chooser.shown, 4);
}

TEST_F(LineTablesQueries, MatchSourceLineProbesOutwardsFromTheExpectedLine) {
    // S0 = 3, found = 10, wanted = 12: expected line 5, then 5, 6, 4, 7, 3, ... up to 14 and -4.
    std::vector<std::string> source;
    // The "q" after the number keeps one text from being found inside another, such as x1 inside
    // x11.
    for (int i = 0; i < 20; ++i)
        source.push_back("x" + std::to_string(i) + "q = " + std::to_string(i) + ";");
    source[1] = "   ";
    documents.Add("main.c").lines = source;
    auto probe = [&](const std::string& listed) {
        // Twelve empty lines put the listed text at index 12, the wanted line. Replacing the whole
        // list keeps one case from leaking into the next.
        documents.Lookup("app.lst")->lines = std::vector<std::string>(12, "");
        documents.Lookup("app.lst")->lines.push_back(listed);
        return step.MatchSourceLine("main.c", "app.lst", 3, 10, 12);
    };
    // Must come before the first probe, which looks this document up and writes through the
    // result.
    documents.Add("app.lst");
    // From 5 the probing reaches nine lines either way: 14 is found, 15 is not, and the result
    // falls back to S0 = 3. At equal distance the later line wins, so {3, 7} gives 7.
    struct Case {
        std::vector<int> present;
        int32_t result;
    } cases[] = {
        {{5}, 5},     {{3, 7}, 7}, {{4, 7}, 4}, {{6, 4}, 6}, {{14}, 14},
        {{0, 11}, 0}, {{15}, 3},   {{}, 3},     {{1}, 3}, // a blank source line matches nothing
    };
    for (const Case& c : cases) {
        std::string listed = "0400 1234        ";
        // The listed texts end in a brace where the source has a semicolon, and must match all the
        // same.
        for (int line : c.present)
            listed += "{x" + std::to_string(line) + "q = " + std::to_string(line) + "} ";
        listed += "   ";
        EXPECT_EQ(probe(listed), c.result) << listed;
    }
    EXPECT_EQ(step.MatchSourceLine("missing.c", "app.lst", 3, 10, 12), 3);
    EXPECT_EQ(step.MatchSourceLine("main.c", "missing.lst", 3, 10, 12), 3);
}

TEST_F(LineTablesQueries, SourceNearListingLineSearchesBelowFirst) {
    int32_t sourceLine = 77;
    EXPECT_EQ(step.SourceNearListingLine(5, sourceLine), ""); // no Kyv pair at all
    EXPECT_EQ(sourceLine, 77);

    lines.SetListingLine(0x400, 10);
    lines.SetListingLine(0x402, 14);
    lines.SetListingLine(0x404, 18);
    lines.FindOrAddModule("W").SetLine(1, 30);
    sources.sources[{"", 0x400}] = {"low.c", 100};
    sources.sources[{"", 0x404}] = {"high.c", 200};
    sources.sources[{"W", 1}] = {"wyx.s", 300};
    step.SetListingPath("app.lst");

    EXPECT_EQ(step.SourceOfListingLine(10, sourceLine, true), "low.c");
    EXPECT_EQ(sourceLine, 100);
    EXPECT_EQ(step.SourceOfListingLine(14, sourceLine, true), ""); // code without a source
    EXPECT_EQ(step.SourceOfListingLine(30, sourceLine, false), "wyx.s");

    // Unreadable files keep the source line of the listing line found.
    struct Case {
        int32_t listingLine;
        const char* file;
        int32_t sourceLine;
    } cases[] = {
        {10, "low.c", 100},  {14, "low.c", 100}, {15, "high.c", 200}, {12, "low.c", 100},
        {16, "high.c", 200}, {29, "wyx.s", 300}, {60, "wyx.s", 300},  {0, "low.c", 100},
    };
    for (const Case& c : cases) {
        sourceLine = -5;
        EXPECT_EQ(step.SourceNearListingLine(c.listingLine, sourceLine), c.file) << c.listingLine;
        EXPECT_EQ(sourceLine, c.sourceLine) << c.listingLine;
    }

    // Readable ones move it to the source line whose text the wanted listing line shows.
    documents.Add("low.c").lines = std::vector<std::string>(110, "other();");
    documents.Lookup("low.c")->lines[101] = "  count += 2;";
    documents.Add("app.lst").lines = std::vector<std::string>(20, "");
    documents.Lookup("app.lst")->lines[12] = "0401 4E21    count += 2;";
    EXPECT_EQ(step.SourceNearListingLine(12, sourceLine), "low.c");
    EXPECT_EQ(sourceLine, 101);
}

} // namespace
} // namespace qor

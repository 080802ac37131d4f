// The build pane's questions that join source lines, code addresses and symbols, on the post-link
// fixture (assembler code, the Wyx program FILTER at 040E, the line tables of the linked listing)
// and on a small C program whose header two files include.
#include "common/UnknownValue.h"
#include "tests/debug/support/DebuggerCommandRig.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using Files = std::vector<std::string>;

class SourceLines : public ::testing::Test, public test::DebuggerCommandRig {
protected:
    SourceLines() : DebuggerCommandRig(test::ScratchFolder()) {}
};

class PostLinkSourceLines : public SourceLines {
protected:
    void SetUp() override { ASSERT_TRUE(LoadPostLinkProgram()) << build.LastError(); }
};

class CSourceLines : public SourceLines {
protected:
    void SetUp() override { ASSERT_TRUE(LoadCProgram()) << build.LastError(); }
};

TEST_F(PostLinkSourceLines, SourceLinesResolveToKyvAndWyxAddresses) {
    SourceLocationList locations;
    ASSERT_TRUE(build.ResolveSourceLine(locations, Source("main.s"), 8, false));
    ASSERT_EQ(locations.Count(), 1u);
    EXPECT_EQ(locations[0].address, 0x407u);
    EXPECT_FALSE(locations[0].isWyx);
    EXPECT_EQ(locations[0].moduleName, "");
    EXPECT_EQ(locations[0].scopes, Files{Source("main.s")});

    // Wyx addresses count from the program's base (040E).
    ASSERT_TRUE(build.ResolveSourceLine(locations, Source("filter.wyx"), 2, false));
    ASSERT_EQ(locations.Count(), 1u);
    EXPECT_EQ(locations[0].address, 2u);
    EXPECT_TRUE(locations[0].isWyx);
    EXPECT_EQ(locations[0].moduleName, "FILTER");

    // A line without code, and a file the program does not know, empty the list.
    EXPECT_FALSE(build.ResolveSourceLine(locations, Source("main.s"), 11, false));
    EXPECT_EQ(locations.Count(), 0u);
    EXPECT_FALSE(build.ResolveSourceLine(locations, Source("other.s"), 8, false));
}

TEST_F(PostLinkSourceLines, ListingLinesResolveThroughTheLineTables) {
    SourceLocationList locations;
    const int32_t kyvLine = step.ListingLineOfAddress(0x409, "");
    ASSERT_GE(kyvLine, 0);
    ASSERT_TRUE(build.ResolveSourceLine(locations, "", kyvLine, true));
    ASSERT_EQ(locations.Count(), 1u);
    EXPECT_EQ(locations[0].address, 0x409u);
    EXPECT_FALSE(locations[0].isWyx);
    EXPECT_EQ(locations[0].scopes, Files{Source("main.s")});

    const int32_t wyxLine = step.ListingLineOfAddress(2, "FILTER");
    ASSERT_GE(wyxLine, 0);
    ASSERT_TRUE(build.ResolveSourceLine(locations, "", wyxLine, true));
    ASSERT_EQ(locations.Count(), 1u);
    EXPECT_EQ(locations[0].address, 2u);
    EXPECT_TRUE(locations[0].isWyx);
    EXPECT_EQ(locations[0].moduleName, "FILTER");
    EXPECT_EQ(locations[0].scopes, Files{Source("filter.wyx")});

    // The listing's first line is a comment.
    EXPECT_FALSE(build.ResolveSourceLine(locations, "", 0, true));
}

TEST_F(PostLinkSourceLines, AddressesFindTheirSourceLine) {
    int32_t line = -5;
    EXPECT_EQ(build.SourceFileOfAddress(0x407, line, false, ""), Source("main.s"));
    EXPECT_EQ(line, 8);
    EXPECT_EQ(build.SourceFileOfAddress(0x40C, line, true, ""), Source("main.s"));
    EXPECT_EQ(line, 14);

    // Wyx addresses are relative; the exact address is needed with the address-table flag.
    EXPECT_EQ(build.SourceFileOfAddress(2, line, true, "filter"), Source("filter.wyx"));
    EXPECT_EQ(line, 2);
    line = -5;
    EXPECT_EQ(build.SourceFileOfAddress(1, line, true, "FILTER"), "");
    EXPECT_EQ(build.SourceFileOfAddress(2, line, true, "NOSUCH"), "");
    EXPECT_EQ(line, -5);

    // The second word of a call has an entry in the line database, but no source line.
    EXPECT_EQ(build.SourceFileOfAddress(0x408, line, true, ""), "");
    EXPECT_EQ(line, 0);
    EXPECT_EQ(build.SourceFileOfAddress(0x7FFFF, line, true, ""), "");
}

TEST_F(PostLinkSourceLines, LineStepsFindTheNextLineWithCode) {
    EXPECT_EQ(build.LastCodeLineOfFile(Source("main.s")), 14);
    EXPECT_EQ(build.LastCodeLineOfFile(Source("other.s")), 0);

    uint32_t address = 0;
    EXPECT_EQ(build.GetLineAddressRange(Source("main.s"), 7, address), 8);
    EXPECT_EQ(address, 0x407u);
    EXPECT_EQ(build.GetLineAddressRange(Source("main.s"), 9, address), 13);
    EXPECT_EQ(address, 0x40Bu);
    address = 1;
    EXPECT_EQ(build.GetLineAddressRange(Source("main.s"), 14, address), -1);
    EXPECT_EQ(build.GetLineAddressRange(Source("main.s"), 11, address), -1);
    EXPECT_EQ(address, 1u);
}

TEST_F(PostLinkSourceLines, TheActiveViewShowsAWyxSourceOrItsListing) {
    std::string file;
    EXPECT_FALSE(build.GetActiveWyxSource(file));
    cores.programSources = {Source("filter.wyx")};
    views.active = ActiveSourceView{Source("FILTER.WYX"), false, 3};
    ASSERT_TRUE(build.GetActiveWyxSource(file));
    EXPECT_EQ(file, Source("FILTER.WYX"));

    views.active = ActiveSourceView{Source("main.s"), false, 3};
    EXPECT_FALSE(build.GetActiveWyxSource(file));

    views.active = ActiveSourceView{folder + "build/app.lst", true, step.ListingLineOfAddress(2, "FILTER")};
    file.clear();
    ASSERT_TRUE(build.GetActiveWyxSource(file));
    EXPECT_EQ(file, Source("filter.wyx"));
    views.active->caretLine = step.ListingLineOfAddress(0x407, "");
    EXPECT_FALSE(build.GetActiveWyxSource(file));
}

TEST_F(CSourceLines, ALineOfAHeaderIncludedTwiceHasTwoLocations) {
    SourceLocationList locations;
    ASSERT_TRUE(build.ResolveSourceLine(locations, Source("util.h"), 2, false));
    ASSERT_EQ(locations.Count(), 2u);
    EXPECT_EQ(locations[0].address, 0x401u);
    EXPECT_EQ(locations[0].scopes, (Files{Source("util.h"), Source("a.c")}));
    EXPECT_EQ(locations[1].address, 0x412u);
    EXPECT_EQ(locations[1].scopes, (Files{Source("util.h"), Source("b.c")}));
    EXPECT_FALSE(locations[1].isWyx);
}

TEST_F(CSourceLines, FunctionsAreFoundWithTheirLowestLineAndStackParameters) {
    int32_t line = -1;
    uint32_t address = 0;
    uint32_t start = 0;
    int32_t words = -1;
    // Lines and addresses of the function's own file only, each the lowest; the scalar stack
    // parameters a (2 bytes), b (4), c (1) and t (3) take 1 + 2 + 1 + 2 words; the pointer, the
    // const and the frame local none.
    EXPECT_EQ(build.FindSymbolDefinition("add", line, address, &start, &words), Source("a.c"));
    EXPECT_EQ(line, 10);
    EXPECT_EQ(address, 0x400u);
    EXPECT_EQ(start, 0x400u);
    EXPECT_EQ(words, 6);

    EXPECT_EQ(build.FindSymbolDefinition("sub", line, address, &start, &words), Source("b.c"));
    EXPECT_EQ(line, 9);
    EXPECT_EQ(address, 0x413u);
    EXPECT_EQ(start, 0x410u);
    EXPECT_EQ(words, 0);

    line = 77;
    EXPECT_EQ(build.FindSymbolDefinition("nosuch", line, address, &start, &words), "");
    EXPECT_EQ(line, 77);
    EXPECT_EQ(start, 0x410u);
}

TEST_F(CSourceLines, SymbolsGiveTheirValueAndTypeCode) {
    std::string code;
    // "I" in the record is a 16-bit C scalar, whose short code is "S".
    EXPECT_EQ(build.LookupSymbolAddress(Source("a.c"), 11, "counter", code), 0x100u);
    EXPECT_EQ(code, "S");
    EXPECT_EQ(build.LookupSymbolAddress(Source("a.c"), 11, "b", code), 3u);
    EXPECT_EQ(code, "L");
    code = "x";
    EXPECT_EQ(build.LookupSymbolAddress(Source("a.c"), 11, "nosuch", code), UnknownValue);
    EXPECT_EQ(code, "x");
}

TEST_F(CSourceLines, GoToDefinitionSelectsTheLineAboveTheFirstCode) {
    build.GotoSymbolDefinition("  add\t");
    EXPECT_EQ(views.calls, (Files{"OpenDocumentFile " + Source("a.c"), "ShowLocatedLine 9", "SelectLine 9"}));

    views.calls.clear();
    build.GotoSymbolDefinition("nosuch");
    views.openFails = true;
    build.GotoSymbolDefinition("sub");
    EXPECT_EQ(views.calls, Files{"OpenDocumentFile " + Source("b.c")});
}

} // namespace
} // namespace qor

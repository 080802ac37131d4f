// Source and listing positions resolved to code: through the build's line tables in project
// mode (one location, none, several with the three choice options), and through the program
// symbol directory of the last assembly in stand-alone mode.
#include "debugviews/SourceLocations.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debugviews/support/RecordingBuildHooks.h"
#include "tests/debugviews/support/RecordingShell.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Fixture that puts a recording shell, recorded build hooks, a symbol directory and a fake debug
// bar behind one resolver. A test fills these fakes, calls Resolve, then reads the answer from the
// shared location member and the traces the fakes kept. Project mode is on unless a derived
// fixture turns it off.
class SourceLocations : public ::testing::Test {
protected:
    SourceLocations() { shell.modes.projectMode = true; }

    // Starts each call from a fresh SourceLocation, so a value checked after a failed resolve
    // cannot be left over from an earlier call in the same test.
    bool Resolve(const std::string& file, int32_t line, bool isListing, uint8_t options = 0) {
        location = SourceLocation();
        location.options = options;
        return resolver.ResolveSourceLocation(location, file, line, isListing);
    }

    // A filter routine written once and assembled into the Wyx programs FILTA and FILTB.
    void TwoWyxPrograms() {
        // The key is file, line and listing flag; each entry holds address, Wyx flag, program name
        // and scopes. The order counts: FILTA is what take-first picks and what chooser index 0
        // means, FILTB is index 1.
        build.code[{"filter.s", 7, false}] = {{0x0031, true, "FILTA", {"FILTA"}}, {0x0045, true, "FILTB", {"FILTB"}}};
        // Line indexes are looked up by program name and address together. The two differ in both
        // address and index, so a test can tell which program was taken.
        build.keys[{"FILTA", 0x0031}] = 310;
        build.keys[{"FILTB", 0x0045}] = 450;
    }

    test::RecordingShell shell;
    test::RecordingBuildHooks build;
    ProgramSymbolDirectory symbols;
    test::FakeDebugBar bar;
    // Declared after the four services because members are initialised in declaration order and
    // this initialiser uses them. Tests change the shell, the bar and the build afterwards and
    // expect the resolver to see it.
    SourceLocationResolver resolver{SourceLocationServices{shell, build, symbols, bar}};
    SourceLocation location;
};

TEST_F(SourceLocations, ProjectLineWithOneLocationTakesIt) {
    build.code[{"main.c", 12, false}] = {{0x0123, false, "", {"main.c", "lib.c"}}};
    // Code outside a Wyx program is looked up under an empty program name.
    build.keys[{"", 0x0123}] = 88;

    EXPECT_TRUE(Resolve("main.c", 12, false));
    EXPECT_EQ(location.address, 0x0123);
    EXPECT_FALSE(location.isWyx);
    EXPECT_EQ(location.moduleName, "");
    EXPECT_EQ(location.scopes, (std::vector<std::string>{"main.c", "lib.c"}));
    EXPECT_TRUE(location.projectMode);
    EXPECT_FALSE(location.isListing);
    EXPECT_EQ(location.line, 12);
    EXPECT_EQ(location.lineIndex, 88);
    EXPECT_EQ(location.fileName, "main.c");
    EXPECT_EQ(build.calls, std::vector<std::string>{"ResolveSourceLine main.c 12 source"});
}

// Take-first has nothing to take when the line gives no location, so the answer stays false. The
// file and line asked for are filled in all the same.
TEST_F(SourceLocations, ProjectLineWithoutCodeAnswersFalseAndLeavesTheAddress) {
    EXPECT_FALSE(Resolve("main.c", 13, false, LocationOption::TakeFirst));
    EXPECT_EQ(location.address, -1);
    EXPECT_EQ(location.lineIndex, -1);
    EXPECT_TRUE(location.projectMode);
    EXPECT_EQ(location.line, 13);
    EXPECT_EQ(location.fileName, "main.c");
}

// A line in two Wyx programs, by the options, the selected core's state and the user's answer.
TEST_F(SourceLocations, ProjectLineInTwoWyxProgramsFollowsTheOptions) {
    struct Case {
        const char* what;
        uint8_t options;
        int coreState; // of the selected core, which runs FILTB
        bool chooserAccepts;
        // Index into the offered locations, used when the chooser is accepted; with two on offer,
        // 7 is out of range.
        size_t choice;
        // True when the selected core or the user decided. Take-first fills the location but still
        // answers false, so the result and the address have to be checked separately.
        bool result;
        int32_t address; // -1: nothing taken
        int chooserShown;
    };
    const uint8_t prefer = LocationOption::PreferSelectedWyx;
    const uint8_t choose = LocationOption::LetUserChoose;
    const uint8_t first = LocationOption::TakeFirst;
    // States 2 and 4 let the selected core's program decide, while 0 and 5 fall through to the
    // next option. The order is preference, chooser, then take-first: in the first row all three
    // are set and the chooser is never shown.
    const Case cases[] = {
        {"selected core's program", prefer | choose | first, 2, true, 0, true, 0x0045, 0},
        {"selected core's program, last loaded state", prefer, 4, true, 0, true, 0x0045, 0},
        {"core idle: the chooser", prefer | choose, 0, true, 1, true, 0x0045, 1},
        {"core in state 5 has no program: the chooser", prefer | choose, 5, true, 0, true, 0x0031, 1},
        {"without the preference the chooser", choose, 2, true, 1, true, 0x0045, 1},
        {"cancel with take-first fills the first", prefer | choose | first, 0, false, 0, false, 0x0031, 1},
        {"cancel without take-first takes none", choose, 0, false, 0, false, -1, 1},
        {"choice out of range counts as cancel", choose | first, 0, true, 7, false, 0x0031, 1},
        {"take-first without the chooser", first, 0, true, 0, false, 0x0031, 0},
        {"no option takes none", 0, 0, true, 0, false, -1, 0},
    };
    TwoWyxPrograms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar.selectedCore = 3;
        // The program name is in lower case here but FILTB in the line table, so the match has to
        // ignore case.
        bar.cores[3] = {c.coreState, "filtb"};
        shell.chooserAccepts = c.chooserAccepts;
        shell.choice = c.choice;
        // The shell and the bar live through the whole loop; without this reset the count would
        // add up over the cases.
        shell.chooserShown = 0;

        EXPECT_EQ(Resolve("filter.s", 7, false, c.options), c.result);
        EXPECT_EQ(location.address, c.address);
        EXPECT_EQ(shell.chooserShown, c.chooserShown);
        // The offered count is checked only after the chooser was shown, as otherwise it could
        // still be that of an earlier case.
        if (c.chooserShown > 0) {
            EXPECT_EQ(shell.lastOfferedCount, 2u);
        }
        if (c.address == 0x0045) {
            EXPECT_TRUE(location.isWyx);
            EXPECT_EQ(location.moduleName, "FILTB");
            EXPECT_EQ(location.scopes, std::vector<std::string>{"FILTB"});
            EXPECT_EQ(location.lineIndex, 450);
        } else if (c.address == 0x0031) {
            EXPECT_EQ(location.moduleName, "FILTA");
            EXPECT_EQ(location.lineIndex, 310);
        } else {
            EXPECT_EQ(location.lineIndex, -1);
        }
    }
}

TEST_F(SourceLocations, NoSelectedCoreLeavesTheChoiceToTheUser) {
    TwoWyxPrograms();
    // With no core selected the preference cannot decide, so the chooser is asked although both
    // options are set; choice 1 is FILTB.
    bar.selectedCore = -1;
    shell.choice = 1;
    EXPECT_TRUE(Resolve("filter.s", 7, false, LocationOption::PreferSelectedWyx | LocationOption::LetUserChoose));
    EXPECT_EQ(location.moduleName, "FILTB");
    EXPECT_EQ(shell.chooserShown, 1);
}

TEST_F(SourceLocations, ProjectListingLineTakesItsSourceFromTheLineTables) {
    build.code[{"app.lst", 400, true}] = {{0x0200, false, "", {}}};
    build.sources[400] = {"main.c", 31};

    EXPECT_TRUE(Resolve("app.lst", 400, true));
    EXPECT_EQ(location.address, 0x0200);
    EXPECT_TRUE(location.isListing);
    EXPECT_EQ(location.lineIndex, 400);
    EXPECT_EQ(location.fileName, "main.c");
    EXPECT_EQ(location.line, 31);
    EXPECT_EQ(build.calls, std::vector<std::string>{"ResolveSourceLine app.lst 400 listing"});
}

// The code is still found, but with no source known the line becomes -1 instead of keeping the 401
// that was asked for.
TEST_F(SourceLocations, ProjectListingLineWithoutSourceKeepsNoStaleLine) {
    build.code[{"app.lst", 401, true}] = {{0x0201, false, "", {}}};

    EXPECT_TRUE(Resolve("app.lst", 401, true));
    EXPECT_EQ(location.address, 0x0201);
    EXPECT_EQ(location.fileName, "");
    EXPECT_EQ(location.line, -1);
}

// Stand-alone mode: main.s lists line 5 as a macro call without code followed by its expansion,
// then line 6; the Wyx program FX of fx.s follows.
class StandAloneSourceLocations : public SourceLocations {
protected:
    // The base constructor has already turned project mode on, so it is switched off here. The
    // lines added get listing indexes in order: 0 to 3 for main.s and 4 for fx.s, which is why
    // fx.s is added with 4.
    StandAloneSourceLocations() {
        shell.modes.projectMode = false;
        ProgramModuleRef main = symbols.AddModule("main.s", 0, 0, false, false, "", -1, 0);
        main.AddListedLine(true, 5, -1);
        main.AddListedLine(true, 5, 0x0200);
        main.AddListedLine(true, 6, 0x0202);
        main.AddListedLine(true, 8, -1);
        ProgramModuleRef fx = symbols.AddModule("fx.s", 4, 0, false, true, "FX", 0x1000, 16);
        fx.AddListedLine(true, 2, 0x0010);
    }
};

TEST_F(StandAloneSourceLocations, ListingLineWithoutCodeMovesToTheNextCodeLine) {
    EXPECT_TRUE(Resolve("prog.lis", 0, true));
    EXPECT_EQ(location.address, 0x0200);
    EXPECT_EQ(location.lineIndex, 1);
    EXPECT_EQ(location.fileName, "main.s");
    EXPECT_FALSE(location.isWyx);
    EXPECT_FALSE(location.projectMode);
    EXPECT_TRUE(location.isListing);
    EXPECT_EQ(location.line, 0);
    EXPECT_TRUE(build.calls.empty());
}

TEST_F(StandAloneSourceLocations, ListingLineOfAWyxProgram) {
    EXPECT_TRUE(Resolve("prog.lis", 4, true));
    EXPECT_EQ(location.address, 0x0010);
    EXPECT_TRUE(location.isWyx);
    EXPECT_EQ(location.fileName, "fx.s");
}

TEST_F(StandAloneSourceLocations, SourceLinesResolveThroughTheDirectory) {
    EXPECT_TRUE(Resolve("main.s", 6, false));
    EXPECT_EQ(location.lineIndex, 2);
    EXPECT_EQ(location.address, 0x0202);
    EXPECT_EQ(location.fileName, "main.s");
    EXPECT_EQ(location.line, 6);

    EXPECT_TRUE(Resolve("fx.s", 2, false));
    EXPECT_EQ(location.address, 0x0010);
    EXPECT_TRUE(location.isWyx);
}

TEST_F(StandAloneSourceLocations, PositionsWithoutCodeAnswerFalse) {
    // A file that is not part of the last assembly.
    EXPECT_FALSE(Resolve("other.s", 6, false));
    EXPECT_EQ(location.lineIndex, -1);
    EXPECT_LT(location.address, 0);

    // A listing line whose source line has no code: the index stays where it was asked.
    EXPECT_FALSE(Resolve("prog.lis", 3, true));
    EXPECT_EQ(location.lineIndex, 3);
    EXPECT_LT(location.address, 0);
    EXPECT_EQ(location.fileName, "main.s");

    // A listing line past every module.
    EXPECT_FALSE(Resolve("prog.lis", 99, true));
    EXPECT_EQ(location.fileName, "");
}

// A line of -1 means the view's caret; another value overrides it. These calls bypass the Resolve
// helper, so the location is reset by hand before each one.
TEST_F(StandAloneSourceLocations, ViewLocationTakesTheViewsDocumentAndCaret) {
    test::RecordingView view;
    view.path = "main.s";
    view.caretLine = 6;
    location = SourceLocation();
    EXPECT_TRUE(resolver.ResolveViewLocation(location, &view, -1));
    EXPECT_EQ(location.address, 0x0202);
    EXPECT_EQ(location.line, 6);

    location = SourceLocation();
    EXPECT_TRUE(resolver.ResolveViewLocation(location, &view, 5));
    EXPECT_EQ(location.address, 0x0200);

    view.path = "prog.lis";
    view.listing = true;
    view.caretLine = 4;
    location = SourceLocation();
    EXPECT_TRUE(resolver.ResolveViewLocation(location, &view, -1));
    EXPECT_TRUE(location.isListing);
    EXPECT_EQ(location.fileName, "fx.s");

    location = SourceLocation();
    // A null view is answered with false and leaves the fresh location's address at -1.
    EXPECT_FALSE(resolver.ResolveViewLocation(location, nullptr, -1));
    EXPECT_EQ(location.address, -1);
}

} // namespace

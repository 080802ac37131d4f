// Toggle Source/Listing over fake editors and a fake build: listing to source and back with a
// project and with a stand-alone assembler program, the failure texts, the build question and
// the located listing line.
#include "SourceViewTestSupport.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "shell/documents/ToggleSourceListing.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/FakeBuildService.h"

namespace qor {
namespace {

// Line i, counted from 0, reads "line i". Each line ends in a line feed, so the text also has an
// empty line after the last numbered one.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// Holds everything a toggle reaches: the fake build answers the line lookups from maps the tests
// fill, the prompt replays queued answers and records messages, and the callbacks in parts connect
// the toggle to the active view and the open documents. A test fills the maps, opens a file, sets
// the caret, toggles, then checks which path and line are active.
class ToggleSourceListingTest : public test::SourceViewWorld {
protected:
    ToggleSourceListingTest() {
        project.listingPath = dir + "app.lst";
        // The open flag is kept in two frames, project and the inherited frame. A stand-alone test
        // has to clear both, or the two would disagree.
        project.projectOpen = frame.projectOpen = true;
        frame.outputImage = "app";
        Write("app.lst", NumberedLines(30));
        Write("main.s", NumberedLines(10));
        Write("mod.c", NumberedLines(10));
    }
    // The default of -1 means that no line is given, so the listing line comes from the lookup.
    void Toggle(int line = -1) { ToggleSourceListing(parts, line); }
    // Needs an active source view, so tests check it after a document has been opened.
    int ActiveLine() { return ActiveView()->Editor().GetCurrentLine(); }
    std::string ActivePath() { return active ? active->Path() : std::string(); }

    test::FakeFrame project;
    FakeBuildService build;
    ProgramSymbolDirectory directory;
    // Null until a test points it at directory. The callback in parts reads it at each call, so it
    // can be set after the fixture is built.
    const ProgramSymbolDirectory* program = nullptr;
    LocatedPlace located;
    // Must stay below the members it refers to, because members are initialised in the order of
    // their declaration. The callbacks capture this and read active, program and located when
    // called, so later changes by a test are seen.
    SourceListingParts parts{context,
                             project,
                             build,
                             prompt,
                             [this] { return ActiveView(); },
                             [this](const std::string& path) {
                                 CQorDoc* document = documents.OpenDocumentFile(path);
                                 // A failed open leaves the active document as it was and reports
                                 // false, so a toggle that finds no file does not lose the current
                                 // view.
                                 if (document)
                                     active = document;
                                 return document != nullptr;
                             },
                             [this] { return program; },
                             [this] { return located; }};
};

TEST_F(ToggleSourceListingTest, NothingWithoutASourceView) {
    Toggle();
    EXPECT_TRUE(build.calls.empty());
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(ToggleSourceListingTest, LineZeroOfAListingLooksUpLineOne) {
    build.linkedListingSources[1] = {dir + "main.s", 4};
    CQorDoc& listing = OpenPath(dir + "app.lst");
    CaretToLine(listing, 0);
    Toggle();
    EXPECT_EQ(build.calls, (std::vector<std::string>{"SourceNearLinkedListingLine 1"}));
    EXPECT_EQ(ActivePath(), dir + "main.s");
    EXPECT_EQ(ActiveLine(), 4);
}

TEST_F(ToggleSourceListingTest, AListingLineWithoutALinkedSourceAsksTheAssemblerListings) {
    build.assemblerListingSources[{dir + "app.lst", 12}] = {dir + "main.s", 7};
    CQorDoc& listing = OpenPath(dir + "app.lst");
    CaretToLine(listing, 12);
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "main.s");
    EXPECT_EQ(ActiveLine(), 7);

    // Neither knows the line: the listing stays.
    OpenPath(dir + "app.lst");
    CaretToLine(listing, 13);
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "app.lst");
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(ToggleSourceListingTest, TogglingTwiceReturnsToTheStartLine) {
    build.linkedListingLines[{dir + "main.s", 5}] = 17;
    build.linkedListingSources[17] = {dir + "main.s", 5};
    CQorDoc& source = OpenPath(dir + "main.s");
    CaretToLine(source, 5);
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "app.lst");
    EXPECT_EQ(ActiveLine(), 17);
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "main.s");
    EXPECT_EQ(ActiveLine(), 5);
}

TEST_F(ToggleSourceListingTest, AGivenLineOverridesTheLineFound) {
    build.linkedListingLines[{dir + "main.s", 5}] = 17;
    CQorDoc& source = OpenPath(dir + "main.s");
    CaretToLine(source, 5);
    Toggle(20);
    EXPECT_EQ(ActiveLine(), 20);
}

TEST_F(ToggleSourceListingTest, TheLinesOwnAssemblerListingWhenTheLinkedOneHasNone) {
    Write("main.lis", NumberedLines(20));
    build.assemblerListingLines[{dir + "main.s", 2}] = {dir + "main.lis", 9};
    CQorDoc& source = OpenPath(dir + "main.s");
    CaretToLine(source, 2);
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "main.lis");
    EXPECT_EQ(ActiveLine(), 9);
}

TEST_F(ToggleSourceListingTest, ACancelledChoiceDoesNothing) {
    // Cancelled is a different answer from a plain miss: a miss can lead to a message or the build
    // question, while this ends the toggle silently.
    build.linkedListingMiss = ListingLookup::Cancelled;
    OpenPath(dir + "main.s");
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "main.s");
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(ToggleSourceListingTest, TheFailureTexts) {
    // For mod.c the message depends on whether the last build failed. For main.s it is enough that
    // the file was assembled or that a session is running; with neither, the build question would
    // come instead, as the next tests show.
    const struct {
        const char* file;
        bool buildFailed;
        bool assembled;
        bool session;
        const char* message; // null: none
    } cases[] = {
        {"mod.c", true, false, false, CDisassemblyNotAvailableText},
        {"mod.c", false, false, false, nullptr},
        {"main.s", false, true, false, NoMatchingListingLineText},
        {"main.s", false, false, true, NoMatchingListingLineText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.assembled ? " assembled" : "") + (c.session ? " session" : ""));
        // The prompt keeps its messages across the cases, so each case compares the count with its
        // own start. The assertion on the count also guards the call of back() below.
        const size_t before = prompt.Messages().size();
        build.lastBuildFailed = c.buildFailed;
        build.assembledFiles = c.assembled ? std::vector<std::string>{dir + c.file} : std::vector<std::string>{};
        frame.debugRunning = c.session;
        OpenPath(dir + c.file);
        Toggle();
        ASSERT_EQ(prompt.Messages().size(), before + (c.message ? 1u : 0u));
        if (c.message) {
            EXPECT_EQ(prompt.Messages().back().text, c.message);
        }
        EXPECT_EQ(ActivePath(), dir + c.file);
        // Closing makes the next case open its file afresh. The pointer is cleared because it
        // would otherwise refer to a closed document.
        documents.CloseDocument(*active);
        active = nullptr;
    }
}

TEST_F(ToggleSourceListingTest, YesToTheBuildQuestionBuildsAndShowsTheListing) {
    CQorDoc& source = OpenPath(dir + "main.s");
    CaretToLine(source, 3);
    prompt.Answer(PromptYes);
    build.onBuild = [this] { build.linkedListingLines[{dir + "main.s", 3}] = 11; };
    Toggle();
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, BrowseInfoNotAvailableText);
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(std::count(build.calls.begin(), build.calls.end(), "BuildProject rebuild"), 1);
    EXPECT_EQ(ActivePath(), dir + "app.lst");
    EXPECT_EQ(ActiveLine(), 11);
}

TEST_F(ToggleSourceListingTest, TheBuildQuestionRepeatsOnlyWhileTheAnswerIsYes) {
    OpenPath(dir + "main.s");
    // The answers are used in order. Nothing fills the line map here, so each build is followed by
    // another miss: three questions, but only two builds, as the third answer is No.
    prompt.Answer(PromptYes);
    prompt.Answer(PromptYes);
    prompt.Answer(PromptNo);
    Toggle();
    EXPECT_EQ(prompt.Messages().size(), 3u);
    EXPECT_EQ(std::count(build.calls.begin(), build.calls.end(), "BuildProject rebuild"), 2);
    EXPECT_EQ(ActivePath(), dir + "main.s");
}

TEST_F(ToggleSourceListingTest, FromTheLocatedLineTheListingLineIsLocatedToo) {
    build.linkedListingLines[{dir + "main.s", 4}] = 14;
    build.linkedListingLines[{dir + "main.s", 6}] = 16;
    CQorDoc& source = OpenPath(dir + "main.s");
    located = {dir + "main.s", 4};
    CaretToLine(source, 4);
    Toggle();
    EXPECT_EQ(context.locatedListing.view, ActiveView());
    EXPECT_EQ(context.locatedListing.line, 14);

    OpenPath(dir + "main.s");
    CaretToLine(source, 6);
    Toggle();
    EXPECT_EQ(context.locatedListing.view, nullptr);
}

TEST_F(ToggleSourceListingTest, AStandAloneProgramUsesItsSymbolDirectory) {
    project.projectOpen = frame.projectOpen = false;
    project.programName = frame.programName = "prog";
    project.programFolder = dir;
    Write("prog.s", NumberedLines(10));
    Write("prog.lis", NumberedLines(10));
    // Listing line 1 is source line 0, line 2 source line 3 (no code), line 3 source line 4.
    ProgramModuleRef module = directory.AddModule(dir + "prog.s", 1, 0, false, false, "", -1, 0);
    // Each call adds the next listing line, starting at 1, with its source line and address.
    module.AddListedLine(false, 0, 0x100);
    module.AddListedLine(false, 3, -1);
    module.AddListedLine(false, 4, 0x101);
    program = &directory;

    CQorDoc& source = OpenPath(dir + "prog.s");
    CaretToLine(source, 4);
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "prog.lis");
    EXPECT_EQ(ActiveLine(), 3);

    // A ".src" program has its listing in ".lst", which is the program's listing document.
    documents.CloseDocument(source);
    Write("prog.src", NumberedLines(10));
    Write("prog.lst", NumberedLines(10));
    CQorDoc& src = OpenPath(dir + "prog.src");
    // The listing from the first half is closed so that it cannot serve the second program. It is
    // known to be open here because the toggle above made it active.
    documents.CloseDocument(*documents.FindDocument(dir + "prog.lis"));
    // Drops the module of prog.s before prog.src is added, so that only the new program's lines
    // can answer.
    directory.Clear();
    ProgramModuleRef srcModule = directory.AddModule(dir + "prog.src", 1, 0, false, false, "", -1, 0);
    srcModule.AddListedLine(false, 0, 0x100);
    srcModule.AddListedLine(false, 2, 0x101);
    CaretToLine(src, 2);
    Toggle();
    ASSERT_EQ(ActivePath(), dir + "prog.lst");
    // Asserted, not just expected, because the way back below starts from this document and means
    // nothing if it is not the program's listing.
    ASSERT_TRUE(active->IsAssemblerProjectListing());
    EXPECT_EQ(ActiveLine(), 2);
    CaretToLine(*active, 0);
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "prog.src");
    EXPECT_EQ(ActiveLine(), 0);
    // Both directions were answered by the symbol directory, without asking the build service.
    EXPECT_TRUE(build.calls.empty());
}

TEST_F(ToggleSourceListingTest, AStandAloneToggleNeedsAnOpenAssemblerSource) {
    project.projectOpen = frame.projectOpen = false;
    project.programName = "prog";
    project.programFolder = dir;
    // The directory is present but empty, so the toggle cannot be stopped by a null program here.
    program = &directory;
    OpenPath(dir + "mod.c");
    Toggle();
    EXPECT_EQ(ActivePath(), dir + "mod.c");
    // The count shows that no other document was opened along the way, which the unchanged path
    // alone would not prove.
    EXPECT_EQ(documents.Count(), 1u);
}

} // namespace
} // namespace qor

// The frame's side of the debugger views over fake editors: modes, target and folders of the
// open project, the histories, the active view and its scope, the breakpoint and execution
// markers of the open views, and what goes on to the status line, the debugger and the chooser.
#include "SourceViewTestSupport.h"

#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "platform/TextHistories.h"
#include "project/ProjectModel.h"
#include "shell/frame/FrameShell.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/FakeBuildService.h"

namespace qor {
namespace {

// Puts a FrameShell between a real ProjectModel, CBuild and TextHistories on one side and fake
// project, build, prompt and chooser objects on the other, then checks what the shell hands back
// and what it passes on. The document, editor and debugger side comes from the SourceViewWorld
// base, whose frame is a different object from the fixture's project member. The chooser double
// answers with index 1 and notes how many places it was offered, so a test that uses it must offer
// at least two.
class AnsweringChooser : public LocationChooserIf {
public:
    bool ChooseLocation(const SourceLocationList& locations, size_t& chosen) override {
        offered = locations.Count();
        chosen = 1;
        return true;
    }
    size_t offered = 0;
};

class FrameShellTest : public test::SourceViewWorld {
protected:
    FrameShellTest() {
        project.listingPath = dir + "app.lst";
        project.projectFolder = dir;
        frame.outputImage = "app";
        Write("app.lst", "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\n");
        Write("main.s", "s0\ns1\ns2\ns3\ns4\ns5\n");
    }
    // Opens the project by setting state directly; no project file is loaded. A failed ASSERT
    // returns from this helper alone, so the calling test would go on with a half-filled
    // configuration.
    void OpenProject() {
        // The shell's project and the base fixture's frame keep separate flags, and the two have
        // to agree.
        project.projectOpen = frame.projectOpen = true;
        model.State().ProjectValid = true;
        model.SetProjectName("demo");
        ProjectConfiguration& configuration = model.Configuration();
        // ParseTargetProfile returns a value when it fails, so an empty result means the profile
        // was filled in.
        ASSERT_FALSE(ParseTargetProfile(configuration.Profile, "QORC242").has_value());
        configuration.TargetDir = dir + "out/";
        configuration.IncludeFolders = {"inc", "more"};
        // The folders' xdataPage is the upper half of this address as four hex digits: 0x00120400
        // gives "0012", and the low word 0x0400 is dropped.
        configuration.Xdata = 0x00120400;
        configuration.TraceEnabled = 1;
    }

    test::FakeFrame project;
    FakeBuildService build;
    LineDatabase lines;
    CBuild debug{prompt, lines};
    ProjectModel model;
    TextHistories histories;
    AnsweringChooser chooser;
    std::vector<std::string> progress;
    SourceListingParts parts{context,
                             project,
                             build,
                             prompt,
                             [this] { return ActiveView(); },
                             [this](const std::string& path) { return documents.OpenDocumentFile(path) != nullptr; },
                             [] { return nullptr; },
                             [] { return LocatedPlace{}; }};
    // The shell is built after the objects it refers to, but before comPort and interfaceKind,
    // which are declared below it. The last two lambdas must therefore not be called during
    // construction; they read the members at the time of the call.
    FrameShell shell{{parts, model, debug, histories, chooser,
                      [this](int32_t total) { progress.push_back("begin " + std::to_string(total)); },
                      [this](int32_t position) { progress.push_back("at " + std::to_string(position)); },
                      [this] { return comPort; }, [this] { return interfaceKind; }}};
    int comPort = 2;
    int interfaceKind = 4;
};

TEST_F(FrameShellTest, AnOpenProjectGivesItsModesTargetAndFolders) {
    OpenProject();
    frame.debugRunning = true;
    const ShellModes modes = shell.Modes();
    EXPECT_TRUE(modes.projectMode);
    EXPECT_TRUE(modes.projectValid);
    EXPECT_FALSE(modes.libraryMode);
    EXPECT_TRUE(modes.debugSessionActive);
    EXPECT_TRUE(modes.traceConfigured);
    EXPECT_FALSE(modes.debugInfoHasWyx);
    EXPECT_FALSE(modes.assemblerProjectOpen);

    const ShellTarget target = shell.Target();
    ASSERT_NE(target.chipClass, nullptr);
    // A pointer comparison: the target has to name the very chip object of the configuration's
    // profile.
    EXPECT_EQ(target.chipClass, model.Configuration().Profile.cpu);
    EXPECT_EQ(target.codeMappingMode, model.Configuration().Profile.codeMapping);
    EXPECT_EQ(target.comPort, 2);
    EXPECT_EQ(target.interfaceKind, 4);

    const ShellFolders folders = shell.Folders();
    EXPECT_EQ(folders.projectName, "demo");
    EXPECT_EQ(folders.projectFolder, dir);
    EXPECT_EQ(folders.outputFolder, dir + "out/");
    EXPECT_EQ(folders.includeFolders, (std::vector<std::string>{"inc", "more"}));
    EXPECT_EQ(folders.xdataPage, "0012");

    // No map was read: the entries are unknown.
    EXPECT_EQ(shell.CallEntries().xcall, -1);
    // No execution marker has been shown, which is also reported as -1.
    EXPECT_EQ(shell.IpMarkerLine(), -1);
}

TEST_F(FrameShellTest, WithoutAProjectOnlyTheAssemblerProjectShows) {
    project.programName = "prog";
    project.programFolder = dir;
    model.State().ProjectValid = true; // left over; no project is open
    const ShellModes modes = shell.Modes();
    EXPECT_FALSE(modes.projectMode);
    EXPECT_FALSE(modes.projectValid);
    EXPECT_TRUE(modes.assemblerProjectOpen);
    // The stand-alone program is debugged on the configuration's chip: the bar knows its Wyx
    // cores and its family (Wyx Reset, the link test) as with a project.
    ASSERT_NE(shell.Target().chipClass, nullptr);
    EXPECT_EQ(shell.Target().chipClass, model.Configuration().Profile.cpu);
    EXPECT_EQ(shell.Folders().assemblerProjectName, "prog");
    // The status line's port and board are those of the settings and the link, with or without
    // a project.
    EXPECT_EQ(shell.Target().comPort, 2);
    EXPECT_EQ(shell.Target().interfaceKind, 4);
    // Changed after Target() was already called, so a shell that kept the earlier value would fail
    // here.
    interfaceKind = 0;
    EXPECT_EQ(shell.Target().interfaceKind, 0);
    EXPECT_EQ(shell.Folders().projectName, "");
}

// Addresses are compared, so the shell must return the frame's own lists and not copies. One key
// is in lower case and one in upper case, and both are found: the lookup ignores case. An unknown
// key gives nullptr, which callers have to expect.
TEST_F(FrameShellTest, HistoriesAreTheFramesOwn) {
    EXPECT_EQ(shell.History(IShell::QuickWatchHistory), &histories.quickWatch);
    EXPECT_EQ(shell.History("lru-find"), &histories.find);
    EXPECT_EQ(shell.History("LRU-REPLACE"), &histories.replace);
    EXPECT_EQ(shell.History("LRU-OTHER"), nullptr);
}

TEST_F(FrameShellTest, TheActiveViewGivesTheScopeAndTakesTheExecutionLine) {
    EXPECT_EQ(shell.ActiveView(), nullptr);
    // With no view open the scope is still returned, with an empty file name.
    EXPECT_EQ(shell.ExpressionScope().file, "");

    CQorDoc& source = Open("main.s", "s0\ns1\ns2\ns3\ns4\ns5\n");
    CaretToLine(source, 3);
    EXPECT_EQ(shell.ExpressionScope().file, dir + "main.s");
    EXPECT_EQ(shell.ExpressionScope().line, 3);
    ShellViewIf* view = shell.ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->DocumentPath(), dir + "main.s");
    EXPECT_FALSE(view->IsListing());
    EXPECT_EQ(view->CaretLine(), 3);
    EXPECT_FALSE(shell.IsActiveViewAppListing());
    EXPECT_FALSE(shell.IsActiveViewSrcListing());

    // The marker is set through the view but removed through the shell, so ClearIpMarkers has to
    // reach the open document itself.
    view->ShowExecutionLine(2, EditorMarker::ExecutionLine);
    EXPECT_TRUE(HasMarker(source, 2, EditorMarker::ExecutionLine));
    shell.ClearIpMarkers();
    EXPECT_FALSE(HasMarker(source, 2, EditorMarker::ExecutionLine));

    // Opening the listing makes it the active view, and its path equals project.listingPath, which
    // is what the application listing test needs.
    OpenPath(dir + "app.lst");
    EXPECT_TRUE(shell.IsActiveViewAppListing());
    EXPECT_TRUE(shell.ActiveView()->IsListing());
}

TEST_F(FrameShellTest, BreakpointMarkersGoOnTheSourceAndTheListing) {
    CQorDoc& source = Open("main.s", "s0\ns1\ns2\ns3\ns4\ns5\n");
    CQorDoc& listing = OpenPath(dir + "app.lst");
    shell.MarkListingBreakpoint(0x407, 7, dir + "main.s", 4, EditorMarker::KyvBreakpoint);
    EXPECT_TRUE(HasMarker(source, 4, EditorMarker::KyvBreakpoint));
    EXPECT_TRUE(HasMarker(listing, 7, EditorMarker::KyvBreakpoint));
    EXPECT_FALSE(HasMarker(source, 7, EditorMarker::KyvBreakpoint));

    shell.UnmarkListingBreakpoint(0x407, 7, dir + "main.s", 4);
    EXPECT_FALSE(HasMarker(source, 4, EditorMarker::KyvBreakpoint));
    EXPECT_FALSE(HasMarker(listing, 7, EditorMarker::KyvBreakpoint));

    // The shell keeps no markers to restore; the request goes on to the debugger, whose fake
    // records the call.
    shell.RestoreBreakpointMarkers();
    EXPECT_EQ(debugger.calls.back(), "RestoreBreakpointMarkers");
}

TEST_F(FrameShellTest, StatusProgressAndChooserReachTheFrame) {
    shell.SetStatusText("Reading");
    EXPECT_EQ(prompt.StatusTexts().back(), "Reading");
    shell.BeginStatusProgress(40);
    shell.SetStatusProgress(10);
    // A position of 0 is passed on like any other, not swallowed as "no progress".
    shell.SetStatusProgress(0);
    EXPECT_EQ(progress, (std::vector<std::string>{"begin 40", "at 10", "at 0"}));

    SourceLocationList locations;
    locations.Append(0x400, false, "", {});
    locations.Append(0x10, true, "FILTER", {});
    // Starts at 0, so the 1 found afterwards must have come from the chooser through the shell's
    // out parameter.
    size_t chosen = 0;
    EXPECT_TRUE(shell.ChooseLocation(locations, chosen));
    EXPECT_EQ(chosen, 1u);
    EXPECT_EQ(chooser.offered, 2u);
}

} // namespace
} // namespace qor

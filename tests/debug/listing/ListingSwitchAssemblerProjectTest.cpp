// The stand-alone assembler project: its names, what opening it reads and shows, and what
// closing it (by command or by closing its source) saves, closes and forgets.
#include "debug/listing/AssemblerProject.h"
#include "debug/target/TargetBreakpointList.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debug/support/ListingDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

using Calls = std::vector<std::string>;

// The members are constructed in declaration order, so host, documents, breakpoints and watch must
// stay above project, which is built from them. Each double logs its calls as strings, and most
// tests compare the whole log, so an extra call or a changed order fails as surely as a missing
// one.
class ListingSwitchAssemblerProject : public ::testing::Test {
protected:
    // demo.s opened, with its sources and listings in editors and a breakpoint set.
    void OpenDemo() {
        project.Open("/work/demo.s");
        // These two are the sources the host reports for the project. Closing must close them, and
        // demo.lis as well, which is not in this list.
        host.browseDocuments = {"/work/demo.s", "/work/inc/defs.inc"};
        // other.c is the control: it is open in an editor but has nothing to do with the project,
        // so no test may see it closed.
        for (const char* path : {"/work/demo.s", "/work/inc/defs.inc", "/work/demo.lis", "/work/other.c"})
            documents.Add(path);
        // One breakpoint is enough: a count of 0 or 1 later tells whether the closing cleared the
        // list.
        breakpoints.AddListing(0x400, 12);
        // Opening logs calls of its own. They are dropped here so that a test sees only what its
        // own steps cause.
        host.calls.clear();
        watch.calls.clear();
    }

    test::RecordingAssemblerProjectHost host;
    test::RecordingDocuments documents;
    TargetBreakpointList breakpoints;
    test::FakeWatchPane watch;
    AssemblerProject project{{host, documents, breakpoints, watch}};
};

TEST_F(ListingSwitchAssemblerProject, ASourceOpenedAloneBecomesTheProject) {
    project.Open("/work/demo.s");
    EXPECT_TRUE(project.IsOpen());
    EXPECT_TRUE(project.CanClose());
    EXPECT_EQ(project.Name(), "demo");
    EXPECT_EQ(project.Folder(), "/work/");
    EXPECT_EQ(project.DapPath(), "/work/demo.dap");
    // CloseProject is called even though nothing was open before. HideWatchPane and SaveBrowseInfo
    // are missing because there was no assembler project to shut.
    EXPECT_EQ(host.calls, (Calls{"CloseProject", "LoadBrowseInfo /work/demo.dap", "ShowWatchPane"}));
    EXPECT_EQ(watch.calls, Calls{"FillProjectSymbols"});

    // Backslashes become forward slashes, and only the last extension is cut: my.prog.src gives
    // the name my.prog and the file my.prog.dap. A path without an extension simply gets .dap
    // added.
    struct Case {
        const char* path;
        const char* name;
        const char* dap;
    } cases[] = {
        {"D:\\work\\demo.s", "demo", "D:/work/demo.dap"},
        {"/w/my.prog.src", "my.prog", "/w/my.prog.dap"},
        {"/w/program", "program", "/w/program.dap"},
    };
    for (const Case& c : cases) {
        project.Open(c.path);
        EXPECT_EQ(project.Name(), c.name);
        EXPECT_EQ(project.DapPath(), c.dap);
    }

    // A source named without a folder lies in the current one, and the .dap stays there when
    // the current folder changes later.
    project.Open("demo.s");
    // generic_string gives forward slashes on Windows too, which is the form DapPath uses.
    std::string current = std::filesystem::current_path().generic_string();
    EXPECT_EQ(project.DapPath(), current + "/demo.dap");
    EXPECT_TRUE(std::filesystem::path(project.DapPath()).is_absolute());
}

TEST_F(ListingSwitchAssemblerProject, OpeningAnotherSavesTheFirst) {
    project.Open("/work/demo.s");
    host.calls.clear();
    project.Open("/work/next.s");
    // The first project is shut completely, with its browse information saved under its own .dap,
    // before the second .dap is loaded. Loading earlier would mix the two. No StopDebugSession
    // appears because no session is running.
    EXPECT_EQ(host.calls,
              (Calls{"HideWatchPane", "SaveBrowseInfo /work/demo.dap", "ForgetLocatedView", "ClearBrowseLists",
                     "ResetProjectTitle", "CloseProject", "LoadBrowseInfo /work/next.dap", "ShowWatchPane"}));
}

TEST_F(ListingSwitchAssemblerProject, PathsTooShortToNameASourceDoNothing) {
    // Four characters are refused before anything is touched, not even CloseProject is called,
    // whereas the six of demo.s are accepted in the first test.
    project.Open("ab.s");
    EXPECT_FALSE(project.IsOpen());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ListingSwitchAssemblerProject, CloseCommandClosesEverythingWithoutTargetTraffic) {
    OpenDemo();
    // With a session running, StopDebugSession has to come first in the log, ahead of saving and
    // clearing.
    host.sessionRunning = true;
    project.Close();
    EXPECT_EQ(host.calls, (Calls{"StopDebugSession", "HideWatchPane", "SaveBrowseInfo /work/demo.dap",
                                 "ForgetLocatedView", "ClearBrowseLists", "ResetProjectTitle"}));
    // The browse documents go in the order the host lists them, then the listing. other.c stays
    // open.
    EXPECT_EQ(documents.calls, (Calls{"close /work/demo.s", "close /work/inc/defs.inc", "close /work/demo.lis"}));
    EXPECT_EQ(breakpoints.Count(std::nullopt), 0);
    EXPECT_FALSE(project.IsOpen());
    EXPECT_FALSE(project.CanClose());
    EXPECT_EQ(project.Name(), "");
    EXPECT_EQ(project.DapPath(), "");

    // Closed already: only the pane goes.
    host.calls.clear();
    project.Close();
    EXPECT_EQ(host.calls, Calls{"HideWatchPane"});
}

TEST_F(ListingSwitchAssemblerProject, ClosingTheSourceClosesTheProjectButNotItsTitle) {
    OpenDemo();
    // Neither .c nor .h is an assembler extension, so these two closings must leave the project
    // alone, although both files lie in its folder.
    project.OnSourceClosed("/work/other.c");
    project.OnSourceClosed("/work/defs.h");
    EXPECT_TRUE(project.IsOpen());
    EXPECT_TRUE(host.calls.empty());

    host.sessionRunning = true;
    project.OnSourceClosed("/work/demo.s");
    // This is the log of the close command without ResetProjectTitle at the end.
    EXPECT_EQ(host.calls, (Calls{"StopDebugSession", "HideWatchPane", "SaveBrowseInfo /work/demo.dap",
                                 "ForgetLocatedView", "ClearBrowseLists"}));
    // The closing document is its caller's to close.
    EXPECT_EQ(documents.calls, (Calls{"close /work/inc/defs.inc", "close /work/demo.lis"}));
    EXPECT_EQ(breakpoints.Count(std::nullopt), 0);
    EXPECT_FALSE(project.IsOpen());
}

// Closing the project's documents closes its other sources, and each of them reports its own
// closing while the first is still being handled.
TEST_F(ListingSwitchAssemblerProject, ASourceClosedWhileTheProjectShutsDoesNotShutItAgain) {
    // Reports the closing back to the project before recording it, so OnSourceClosed runs inside
    // the project's own Close, as it would with real editors.
    struct CallingBackDocuments : test::RecordingDocuments {
        AssemblerProject* project = nullptr;
        bool CloseDocument(const std::string& path) override {
            project->OnSourceClosed(path);
            return RecordingDocuments::CloseDocument(path);
        }
    } closing;
    // The fixture's project is tied to the plain documents double, so this test needs a second
    // one. The project pointer can only be set afterwards, because each of the two objects refers
    // to the other.
    AssemblerProject shutting{{host, closing, breakpoints, watch}};
    closing.project = &shutting;
    shutting.Open("/work/demo.s");
    host.browseDocuments = {"/work/demo.s", "/work/fir.s"};
    closing.Add("/work/demo.s");
    closing.Add("/work/fir.s");
    host.calls.clear();
    shutting.Close();
    // Every step appears once. If the nested OnSourceClosed calls started another shutdown, the
    // steps or the document closings below would be repeated.
    EXPECT_EQ(host.calls, (Calls{"HideWatchPane", "SaveBrowseInfo /work/demo.dap", "ForgetLocatedView",
                                 "ClearBrowseLists", "ResetProjectTitle"}));
    EXPECT_EQ(closing.calls, (Calls{"close /work/demo.s", "close /work/fir.s"}));
    EXPECT_FALSE(shutting.IsOpen());
}

TEST_F(ListingSwitchAssemblerProject, AnyAssemblerSourceInAnyCaseCloses) {
    // The extension alone decides, in either case: x.S lies in another folder and y.src is not
    // among the project's sources, yet both close it.
    for (const char* closing : {"/elsewhere/x.S", "/work/demo.SRC", "/work/y.src"}) {
        // The previous round closed the project, so each round opens it again.
        OpenDemo();
        project.OnSourceClosed(closing);
        EXPECT_FALSE(project.IsOpen()) << closing;
    }
}

TEST_F(ListingSwitchAssemblerProject, ALoadedProjectFileOutranksTheAssemblerProject) {
    OpenDemo();
    // From here on IsOpen and CanClose answer false although the assembler project was never
    // closed, so its state must survive what follows.
    host.projectLoaded = true;
    EXPECT_FALSE(project.IsOpen());
    EXPECT_FALSE(project.CanClose());
    EXPECT_EQ(project.Name(), "demo"); // the old name is still set
    project.Close();
    project.OnSourceClosed("/work/demo.s");
    // The one call comes from Close, which hides the pane in any case. OnSourceClosed adds
    // nothing, and documents and breakpoints stay as they were.
    EXPECT_EQ(host.calls, Calls{"HideWatchPane"});
    EXPECT_TRUE(documents.calls.empty());
    EXPECT_EQ(breakpoints.Count(std::nullopt), 1);
}

TEST_F(ListingSwitchAssemblerProject, ShowProjectSymbolsFillsTheWatchPane) {
    // No project is open here: the command shows and fills the pane regardless.
    project.ShowProjectSymbols();
    EXPECT_EQ(host.calls, Calls{"ShowWatchPane"});
    EXPECT_EQ(watch.calls, Calls{"FillProjectSymbols"});
}

} // namespace
} // namespace qor

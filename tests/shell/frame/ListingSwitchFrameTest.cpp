// The frame's stand-alone assembler project over the output pane: opening shows the program's
// symbols, a build feeds the pane, closing writes the browse information and reopening brings
// back the modules, breakpoints, watches and build lines it holds; the frame's project
// operations reach the project once it is attached.
#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/StandaloneBuild.h"
#include "debug/info/DebugInfo.h"
#include "debugviews/ProjectPaneModel.h"
#include "debugviews/WatchEnvironment.h"
#include "debugviews/WatchTreeModel.h"
#include "project/ProjectModel.h"
#include "shell/frame/FrameAssemblerProject.h"
#include "shell/frame/FrameProject.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/DebuggerCommandDoubles.h"
#include "tests/debugviews/support/ProjectPaneDoubles.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Attaches a FrameAssemblerProject to a FrameProject and runs it through opening, building and
// closing, with a real symbol directory, output pane and watch lists and with doubles for
// documents, prompt and build service. Commands enter through the frame, which passes them to the
// attached program. Closing a built program writes its state to demo.dap beside the source, and
// the next opening reads it from there, so the file is the link between two sessions.
class ListingSwitchFrameAssemblerProject : public ::testing::Test {
protected:
    ListingSwitchFrameAssemblerProject() {
        // A browse file left in the scratch folder by an earlier test would otherwise be read at
        // the first opening.
        fs::remove(folder + "demo.dap");
        paneHost.folder = folder;
        paneHost.name = "demo";
        pane.SetWatchLists(&firstWatch, &secondWatch);
        // Comes before any frame operation, since the frame can pass an opening on only to an
        // attached program.
        frame.AttachAssemblerProject(&program.Program());
    }

    // Called from the initialiser of program, so it may use only members declared above that one.
    // The parts refer to the fixture's own objects, which lets a test look at the same directory,
    // pane and watches the program works on.
    FrameAssemblerProjectParts Parts() {
        FrameAssemblerProjectParts parts{frame, build, prompt, documents, directory, pane};
        parts.firstWatch = &firstWatch;
        parts.secondWatch = &secondWatch;
        parts.showPane = [this](bool shown) { paneShown = shown; };
        return parts;
    }

    // What a build of demo.s leaves: its module, a breakpoint, a watch and the build's lines.
    void Build() {
        // No assembler runs: the module goes straight into the directory that the program and the
        // pane share.
        ProgramModuleRef module = directory.AddModule(source, 0, 0, false, false, "", -1, 0);
        module.AddSymbol("START", 0x400, 1, 0);
        module.AddListedLine(true, 2, 0x400);
        program.Breakpoints().AddListing(0x400, 3);
        secondWatch.AddExpression("START");
        StandaloneResult result;
        result.messages = {"Assembling demo.s", "!E " + folder + "demo.s(3): unknown mnemonic"};
        // Comes last, because it tells the program a build has finished, and the module should be
        // in the directory by then.
        program.ProgramBuilt(result);
    }

    std::string folder = test::ScratchFolder("listing-frame");
    std::string source = folder + "demo.s";
    ProjectModel model;
    FrameProject frame{model};
    FakeBuildService build;
    ScriptedPrompt prompt;
    test::RecordingDocuments documents;
    ProgramSymbolDirectory directory;
    test::PaneHost paneHost;
    test::RecordingSourceViews views;
    ProjectPaneModel pane{{paneHost, directory, documents, views, prompt}};
    DebugInfo info;
    WatchEnvironment environment{info};
    WatchTreeModel firstWatch{environment, true}, secondWatch{environment, true};
    bool paneShown = false;
    // Declared last: its parts refer to the members above, which must be built before it and
    // outlive it.
    FrameAssemblerProject program{Parts()};
};

TEST_F(ListingSwitchFrameAssemblerProject, ClosingKeepsTheProgramInItsBrowseFileAndReopeningRestoresIt) {
    frame.OpenAssemblerProject(source);
    EXPECT_EQ(frame.AssemblerProjectName(), "demo");
    EXPECT_EQ(frame.AssemblerProjectFolder(), folder);
    EXPECT_TRUE(paneShown);
    EXPECT_EQ(pane.CurrentTab(), ProjectPaneModel::ProjectTab);

    Build();
    EXPECT_EQ(pane.CurrentTab(), ProjectPaneModel::BuildTab);
    // The pane drops the project folder from the message, leaving "demo.s(3)".
    EXPECT_EQ(pane.ListLines(), (Lines{"Assembling demo.s", "!E demo.s(3): unknown mnemonic"}));
    EXPECT_EQ(pane.Symbols(), Lines{"START"});
    // Of the two build lines just the one starting with "!E" counts as an error.
    EXPECT_EQ(pane.CountBuildErrors(), 1);

    documents.Add(source);
    documents.Add(folder + "demo.lis");
    // Does not belong to the program, so it must be missing from the close calls checked below.
    documents.Add(folder + "other.c");
    frame.CloseAssemblerProject();
    EXPECT_FALSE(paneShown);
    EXPECT_EQ(frame.AssemblerProjectName(), "");
    EXPECT_EQ(documents.calls, (Lines{"close " + source, "close " + folder + "demo.lis"}));
    EXPECT_TRUE(build.calls.empty()); // no session ran, so none was stopped
    EXPECT_EQ(directory.GetModuleCount(), 0);
    EXPECT_EQ(program.Breakpoints().Count(std::nullopt), 0);
    EXPECT_TRUE(pane.BuildLines().empty());
    ASSERT_TRUE(fs::exists(folder + "demo.dap"));

    // Emptied by hand, so that START can come back only from the browse file.
    secondWatch.DeleteAllEntries();
    frame.OpenAssemblerProject(source);
    ASSERT_EQ(directory.GetModuleCount(), 1);
    EXPECT_EQ(directory.GetSourceName(0), source);
    EXPECT_EQ(pane.Symbols(), Lines{"START"});
    ASSERT_EQ(program.Breakpoints().Count(std::nullopt), 1);
    EXPECT_EQ(program.Breakpoints().Items().front().address, 0x400);
    EXPECT_EQ(secondWatch.Expressions(), Lines{"START"});
    EXPECT_EQ(pane.BuildLines().size(), 2u);
}

// Closing a header leaves the project open, while closing other.SRC ends it: the file need not be
// the project's own source, and its extension may be in upper case.
TEST_F(ListingSwitchFrameAssemblerProject, ASourceClosingClosesTheProjectAndALoadedProjectFileOutranksIt) {
    EXPECT_EQ(frame.AssemblerProjectName(), "");
    frame.OpenAssemblerProject(source);
    frame.OnAssemblerSourceClosed(folder + "notes.h");
    EXPECT_EQ(frame.AssemblerProjectName(), "demo");
    frame.OnAssemblerSourceClosed(folder + "other.SRC");
    EXPECT_EQ(frame.AssemblerProjectName(), "");

    frame.OpenAssemblerProject(source);
    // The assembler project was opened and not closed, yet with a project file open its name reads
    // as empty and it may not be closed.
    model.State().ProjectOpen = true;
    EXPECT_EQ(frame.AssemblerProjectName(), "");
    EXPECT_FALSE(program.Program().CanClose());
}

TEST_F(ListingSwitchFrameAssemblerProject, AProgramNeverAssembledLeavesItsBrowseFileAsItIs) {
    const std::string dap = folder + "demo.dap";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the project opens. Binary mode keeps the line ends exactly as compared below.
    std::ofstream(dap, std::ios::binary) << "[TARGET]\r\nQORC242\r\n";
    frame.OpenAssemblerProject(source);
    // No build came between opening and closing, so there is nothing to store, and a write here
    // would change the file.
    frame.CloseAssemblerProject();
    EXPECT_EQ(test::ReadFileBytes(dap), "[TARGET]\r\nQORC242\r\n");
}

TEST_F(ListingSwitchFrameAssemblerProject, ABrowseFileThatCannotBeWrittenIsReported) {
    const std::string missing = folder + "no-such-folder/demo.s";
    frame.OpenAssemblerProject(missing);
    // Needed for the closing to write at all; a program never assembled would leave the missing
    // folder unnoticed.
    Build();
    frame.CloseAssemblerProject();
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Cannot write browse info file " + folder + "no-such-folder/demo.dap");
    // The failure is reported, not worked around by creating the folder.
    EXPECT_FALSE(fs::exists(folder + "no-such-folder"));
}

} // namespace
} // namespace qor

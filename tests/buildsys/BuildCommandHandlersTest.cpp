// The build commands of the main frame headless: the enabling table, Start Target with and
// without the build question, the objects deleted after changed settings, and the progress
// line of the build log.
#include "buildsys/BuildCommandHandlers.h"
#include "buildsys/BuildCommandStates.h"

#include "support/UpToDateRig.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::UpToDateRig;

TEST(BuildCommandHandlers, EnablingTable) {
    struct Case {
        int id;
        BuildCommandContext context;
        bool enabled;
        bool checked;
    };
    BuildCommandContext project;
    project.projectLoaded = true;
    BuildCommandContext running = project;
    running.sessionRunning = true;
    BuildCommandContext library = project;
    library.libraryMode = 2;
    BuildCommandContext editor = project;
    editor.editorViewActive = true;
    BuildCommandContext editorRunning = editor;
    editorRunning.sessionRunning = true;
    BuildCommandContext editorLibrary = editor;
    editorLibrary.libraryMode = 1;
    BuildCommandContext noProject;
    BuildCommandContext debugDocument;
    debugDocument.debugDocumentPath = "/p/prog.s";
    BuildCommandContext debugListing;
    debugListing.debugDocumentPath = "/p/prog.LIS";
    using namespace BuildCommandId;
    const Case cases[] = {
        {StartTarget, project, true, false},
        {StartTarget, running, true, true},
        {StartTarget, library, false, false},
        {StartTarget, noProject, false, false},
        {StartTarget, debugDocument, true, false},
        {StartTarget, debugListing, false, false},
        {BuildAndStart, project, false, false},
        {BuildAndStart, editor, true, false},
        {BuildAndStart, editorRunning, false, false},
        {BuildAndStart, editorLibrary, false, false},
        {BuildOnly, editor, true, false},
        {BuildOnly, editorLibrary, true, false},
        {BuildOnly, editorRunning, false, false},
        {CompileCurrent, editor, true, false},
        {CompileCurrent, project, false, false},
        {RebuildAll, project, true, false},
        {RebuildAll, running, false, false},
        {RebuildAll, noProject, false, false},
        {12345, editor, false, false},
    };
    for (const Case& c : cases) {
        const BuildCommandState state = BuildCommandStateFor(c.id, c.context);
        EXPECT_EQ(state.enabled, c.enabled) << c.id;
        EXPECT_EQ(state.checked, c.checked) << c.id;
    }
    EXPECT_EQ(BuildToolbarFor(false), 230);
    EXPECT_EQ(BuildToolbarFor(true), 231);
}

struct RecordingSession : DebugSessionIf {
    std::vector<std::string> calls;
    bool starts = true;
    bool StartSession() override {
        calls.push_back("start");
        return starts;
    }
    void StopSession() override { calls.push_back("stop"); }
};

struct CommandsRig : UpToDateRig {
    CommandsRig() : check(host, tools), driver(host, Parts()), commands(host, driver, check, &session) {
        commands.sessionChanged = [this](bool running) { changes.push_back(running); };
        documents.Add(folder + "src/main.s");
        documents.Add(folder + "notes.txt");
    }
    BuildDriverParts Parts() {
        BuildDriverParts parts;
        parts.upToDate = &check;
        return parts;
    }
    std::vector<std::string> ReadOnlyCalls() const {
        std::vector<std::string> calls;
        for (const std::string& call : documents.calls)
            if (call.starts_with("readonly "))
                calls.push_back(call);
        return calls;
    }

    UpToDateCheck check;
    BuildDriver driver;
    RecordingSession session;
    BuildCommandHandlers commands;
    std::vector<bool> changes;
};

TEST(BuildCommandHandlers, StartTargetOnAnUpToDateProjectAsksNothing) {
    CommandsRig rig;
    rig.commands.StartTarget(false);
    EXPECT_TRUE(rig.prompt.Messages().empty());
    EXPECT_TRUE(rig.host.flags.sessionRunning);
    EXPECT_EQ(rig.session.calls, std::vector<std::string>{"start"});
    EXPECT_EQ(rig.ReadOnlyCalls(), std::vector<std::string>{"readonly " + rig.folder + "src/main.s 1"});
    EXPECT_EQ(rig.changes, std::vector<bool>{true});

    // Stopping asks nothing, even with the sources out of date, and makes them writable.
    rig.Touch("inc/deep.inc", 70);
    rig.commands.StartTarget(false);
    EXPECT_TRUE(rig.prompt.Messages().empty());
    EXPECT_FALSE(rig.host.flags.sessionRunning);
    EXPECT_EQ(rig.session.calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(rig.ReadOnlyCalls().back(), "readonly " + rig.folder + "src/main.s 0");
}

TEST(BuildCommandHandlers, AnsweringNoChangesNoFile) {
    CommandsRig rig;
    rig.documents.Lookup(rig.folder + "src/main.s")->modified = true;
    rig.Touch("lib/libckyv.a", 200); // a build's check would delete the image
    rig.prompt.Answer(PromptNo);
    const auto listing = [&] {
        std::vector<std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(rig.folder))
            files.emplace_back(entry.path().string(), entry.last_write_time());
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = listing();
    rig.commands.StartTarget(false);
    ASSERT_EQ(rig.prompt.Messages().size(), 1u);
    EXPECT_EQ(rig.prompt.Messages()[0].text, "proj is not up to date.\nBuild?\n\nReason for build:\n" + rig.folder +
                                                 "src/main.s: Document is modified\n");
    EXPECT_FALSE(rig.host.flags.sessionRunning);
    EXPECT_TRUE(rig.session.calls.empty());
    EXPECT_TRUE(rig.documents.calls.empty()); // nothing saved, nothing made read-only
    EXPECT_EQ(listing(), before);
}

TEST(BuildCommandHandlers, AFailedBuildStartsNoSessionAndForceSkipsTheQuestion) {
    CommandsRig rig;
    rig.Touch("inc/deep.inc", 70);
    rig.prompt.Answer(PromptYes);
    rig.commands.StartTarget(false); // the build cannot link here: no session
    ASSERT_FALSE(rig.prompt.Messages().empty());
    EXPECT_EQ(rig.prompt.Messages()[0].text, "proj is not up to date.\nBuild?\n\nReason for build:\n" + rig.folder +
                                                 "inc/deep.inc: Object is older\n");
    EXPECT_FALSE(rig.host.flags.sessionRunning);
    EXPECT_TRUE(rig.session.calls.empty());

    const size_t shown = rig.prompt.Messages().size();
    rig.commands.StartTarget(true);
    EXPECT_EQ(rig.prompt.Messages().size(), shown);
    EXPECT_TRUE(rig.host.flags.sessionRunning);

    // A session that cannot start leaves the flag down.
    CommandsRig refused;
    refused.session.starts = false;
    refused.commands.StartTarget(false);
    EXPECT_FALSE(refused.host.flags.sessionRunning);
    EXPECT_EQ(refused.changes, std::vector<bool>{false});
}

TEST(BuildCommandHandlers, DeleteObjectsOfOneSourceKind) {
    CommandsRig rig;
    rig.project.File(rig.File("src/off.c", 0), true);
    rig.File("build/off.o", 50);
    rig.commands.DeleteAsmObjects();
    EXPECT_FALSE(rig.Exists("build/main.o"));
    EXPECT_TRUE(rig.Exists("build/util.o"));
    rig.commands.DeleteCObjects();
    EXPECT_FALSE(rig.Exists("build/util.o"));
    EXPECT_FALSE(rig.Exists("build/off.o")); // excluded sources too
    rig.commands.DeleteCObjects();           // nothing left: no error
}

TEST(BuildCommandHandlers, UpdateBuildLineExtendsOrAppends) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    UpdateBuildLine(log, "Compiling a.c", true); // an empty log: the first line
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Compiling a.c (0.00 +0.000)"});
    UpdateBuildLine(log, "Compiling a.c [QORB620]", true);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Compiling a.c [QORB620] (0.00 +0.000)"});
    UpdateBuildLine(log, "Linking...", true);
    UpdateBuildLine(log, "Linking... done", false);
    EXPECT_EQ(log.Lines().size(), 3u);
    log.AppendBuildLine("!W x.s(1): careful");
    UpdateBuildLine(log, "!W x.s(1): careful twice", true);
    EXPECT_EQ(log.Lines().back(), "!W x.s(1): careful twice");
    EXPECT_EQ(log.WarningCount(), 1u);
}

} // namespace
} // namespace qor

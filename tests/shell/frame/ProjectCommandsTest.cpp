// The Project menu's commands over scripted dialogs in a scratch folder: New writes and loads a
// project, Open of a damaged file leaves it alone, Add Files and Import Binary add each file
// once, Close closes the project's documents, the active configuration switches, Export
// Configuration proposes its name and refuses folders that overlap the project.
#include "shell/frame/ProjectCommands.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/ProjectServiceFakes.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/shell/support/ScriptedProjectDialogs.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Menu wires the real project commands, frame project and model to scripted dialogs and fake
// services, all working on real files in a scratch folder. A test queues dialog answers, runs a
// command through the command table, then checks the model, the files on disk and what the fakes
// and callbacks recorded. A dialog whose queue is empty behaves as cancelled, which is how the
// cancel cases are written. OpenDemo must run before any step that needs an open project.
struct Menu {
    Menu()
        : dir(test::ScratchFolder()), fakes(prompt), project(model), dialogs(prompt, profile),
          commands(ProjectCommandsParts{model, project, fakes.services, build, dialogs, profile,
                                        [this](const std::string& path) { opened.push_back(path); },
                                        [this](bool shown) { outputShown = shown; }, [this] { ++cObjectsDeleted; },
                                        [this] { ++asmObjectsDeleted; }}) {
        project.AttachServices(fakes.services);
        project.AttachBuild(build);
        // These callbacks replace the frame's own window work with a flag and a counter, which the
        // tests read afterwards.
        project.showBuildPane = [this](bool shown) { paneShown = shown; };
        project.clearBuildCurrent = [this] { ++buildCurrentCleared; };
        // The table is declared after the commands, but all members exist once the constructor
        // body runs, so the handlers can be registered here.
        commands.AddTo(table);
        // Installation folders that exist, so that no load asks about them.
        fs::create_directories(dir + "install/include");
        fs::create_directories(dir + "install/lib");
        model.Variables().Set("IncDir", dir + "install/include/", true);
        model.Variables().Set("LibDir", dir + "install/lib/", true);
    }
    // The demo project in dir/demo/, loaded.
    void OpenDemo() {
        // The tests edit and save the project, so they work on a copy and leave the fixture as it
        // is.
        fs::copy(QOR_PROJECT_FIXTURES "/demo", dir + "demo", fs::copy_options::recursive);
        file = dir + "demo/demo.dcp";
        dialogs.openProject.push_back(file);
        commands.OnOpenProject();
        // A failed ASSERT leaves just this helper, not the calling test, so the test would go on
        // without an open project.
        ASSERT_TRUE(project.ProjectOpen());
    }
    // The handler is looked up by id as the shell's dispatch would need it, so a command missing
    // from the table fails here. ASSERT requires the function to return void.
    void Run(CommandId id) {
        const CommandHandler* handler = table.FindHandler(id);
        ASSERT_NE(handler, nullptr);
        (*handler)(id);
    }
    // The id must have an update rule in the table, because the result of the lookup is
    // dereferenced at once.
    bool Enabled(CommandId id) {
        CommandUi ui(id);
        (*table.FindUpdateRule(id))(ui);
        return ui.Enabled();
    }
    // Counts exact path matches, so a file added twice gives 2 where a mere lookup would still
    // succeed.
    size_t Count(const std::string& path) const {
        size_t count = 0;
        const ProjectFileList& files = model.State().ProjectFiles;
        for (size_t i = 0; i < files.Size(); ++i)
            count += files[i].path == path ? 1 : 0;
        return count;
    }

    // The declaration order matters: members are built from top to bottom, and fakes, project,
    // dialogs and commands take earlier members in their constructors. The members below commands
    // are reached through callbacks that capture this, so they are used when a command runs, not
    // while commands is built.
    std::string dir, file;
    ScriptedPrompt prompt;
    SettingsStore profile;
    test::FakeProjectServices fakes;
    ProjectModel model;
    FrameProject project;
    FakeBuildService build;
    test::ScriptedProjectDialogs dialogs;
    ProjectCommands commands;
    CommandTable table;
    std::vector<std::string> opened;
    bool paneShown = false, outputShown = true;
    int buildCurrentCleared = 0;
    int cObjectsDeleted = 0, asmObjectsDeleted = 0;
};

TEST(ProjectCommands, NewWritesLoadsAndRemembersTheProject) {
    Menu m;
    // New has to leave the running session first; the expected "StartTarget 0" below comes from
    // this flag.
    m.build.sessionActive = true;
    // The base folder typed without a final separator.
    m.dialogs.newProject.push_back(std::pair<std::string, std::string>("demo", m.dir + "work"));
    m.Run(cmd::NewProject);

    const std::string file = m.dir + "work/demo/demo.dcp";
    ASSERT_TRUE(fs::exists(file));
    // Creating the project also leaves a backup with the same bytes as the project file.
    EXPECT_EQ(test::ReadFileBytes(m.dir + "work/demo/demo.bkp"), test::ReadFileBytes(file));
    EXPECT_TRUE(fs::is_directory(m.dir + "work/demo/build"));
    EXPECT_EQ(m.profile.GetString(RecentProjectSection, "recent1", ""), file);
    EXPECT_EQ(m.model.State().ProjectFile, file);
    EXPECT_TRUE(m.project.ProjectOpen());
    EXPECT_EQ(m.model.State().ProjectName, "demo");
    EXPECT_EQ(m.model.State().CurrentConfigName, "<default>");
    EXPECT_EQ(m.model.Configuration().HexFile, m.dir + "work/demo/build/demo.hex");
    // paneShown starts false and outputShown starts true, so both checks prove that the callbacks
    // were called.
    EXPECT_TRUE(m.paneShown);
    EXPECT_FALSE(m.outputShown);
    // Leaving the earlier state stopped the session and marked the build stale.
    EXPECT_EQ(m.build.calls, std::vector<std::string>{"StartTarget 0"});
    EXPECT_GE(m.buildCurrentCleared, 1);
    // A fresh IDE has no target yet: the project starts on the default chip with its family's
    // defaults, so that its own load finds nothing to ask about (no import conflict, no unknown
    // board).
    EXPECT_TRUE(m.prompt.Messages().empty()) << m.prompt.Messages()[0].text;
    EXPECT_EQ(m.model.Configuration().Profile.Cpu().name, "QORC231");
    EXPECT_NE(test::ReadFileBytes(file).find("[TARGET]\r\nQORC231 INTRAM(32k)\r\n"), std::string::npos);

    // A cancelled New changes nothing.
    m.Run(cmd::NewProject);
    // The single scripted answer was used by the first run, so this second New is cancelled and
    // the project stays the current one.
    EXPECT_EQ(m.model.State().ProjectFile, file);
}

TEST(ProjectCommands, OpenOfADamagedFileLeavesItAloneAndNewStillWorks) {
    Menu m;
    fs::copy(QOR_PROJECT_FIXTURES "/demo", m.dir + "demo", fs::copy_options::recursive);
    const std::string file = m.dir + "demo/demo.dcp";
    std::string text = test::ReadFileBytes(file);
    // Damages one section name by replacing the five characters of "[MAP]" with six. The section
    // has to be present in the fixture, since replace throws if find returns npos.
    text.replace(text.find("[MAP]"), 5, "[MAP0]");
    test::WriteFileBytes(file, text);

    m.dialogs.openProject.push_back(file);
    m.Run(cmd::OpenProject);
    EXPECT_FALSE(m.project.ProjectOpen());
    EXPECT_FALSE(m.paneShown);
    EXPECT_EQ(test::ReadFileBytes(file), text);
    // A save would have left a backup, so its absence shows that the failed load did not write the
    // project back.
    EXPECT_FALSE(fs::exists(m.dir + "demo/demo.bkp"));

    // The failed open must not leave the frame in a state that blocks the next command.
    m.dialogs.newProject.push_back(std::pair<std::string, std::string>("fresh", m.dir));
    m.Run(cmd::NewProject);
    EXPECT_TRUE(m.project.ProjectOpen());
    EXPECT_TRUE(fs::exists(m.dir + "fresh/fresh.dcp"));
    EXPECT_EQ(test::ReadFileBytes(file), text);
}

TEST(ProjectCommands, SaveWritesNothing) {
    Menu m;
    m.OpenDemo();
    const std::string before = test::ReadFileBytes(m.file);
    // Equal bytes alone would not reveal a rewrite with the same content; the write time and the
    // missing backup do.
    const auto time = fs::last_write_time(m.file);
    m.Run(cmd::SaveProject);
    EXPECT_EQ(test::ReadFileBytes(m.file), before);
    EXPECT_EQ(fs::last_write_time(m.file), time);
    EXPECT_FALSE(fs::exists(m.dir + "demo/demo.bkp"));
}

TEST(ProjectCommands, AddFilesAddsEachFileOnceAndDeletesTheHexFileOnce) {
    Menu m;
    m.OpenDemo();
    const std::string hex = m.dir + "demo/build/demo.hex";
    const std::string source = m.dir + "demo/a.c";
    test::WriteFileBytes(source, "int a;\n");
    fs::create_directories(m.dir + "demo/build");
    // The hex file stands for an earlier build result, which adding a new file makes stale.
    test::WriteFileBytes(hex, ":00000001FF\n");

    m.dialogs.addFiles.push_back({source});
    m.Run(cmd::AddFiles);
    EXPECT_EQ(m.Count(source), 1u);
    EXPECT_FALSE(fs::exists(hex));
    EXPECT_EQ(m.opened, std::vector<std::string>{source});
    // The project file stores the path relative to its own folder, on a line of its own.
    EXPECT_NE(test::ReadFileBytes(m.file).find("\r\na.c\r\n"), std::string::npos);
    EXPECT_EQ(m.dialogs.addFilesFilters.back(), AddFilesFilter);

    // The hex file is put back so that a second deletion would show.
    test::WriteFileBytes(hex, ":00000001FF\n");
    // The file is already in the project and is also picked twice. Neither entry counts as new, so
    // the count stays 1, the hex file survives and no further document is opened.
    m.dialogs.addFiles.push_back({source, source});
    m.Run(cmd::AddFiles);
    EXPECT_EQ(m.Count(source), 1u);
    EXPECT_TRUE(fs::exists(hex));
    EXPECT_EQ(m.opened.size(), 1u);
    EXPECT_EQ(m.fakes.boards.rebuilds, 1); // the load's only

    // Cancel saves nothing.
    const std::string saved = test::ReadFileBytes(m.file);
    // The backup of the earlier saves is removed, so that finding one after the cancel would prove
    // a save.
    fs::remove(m.dir + "demo/demo.bkp");
    m.Run(cmd::AddFiles);
    EXPECT_EQ(test::ReadFileBytes(m.file), saved);
    EXPECT_FALSE(fs::exists(m.dir + "demo/demo.bkp"));

    // The dialog is cancelled again, but its request is recorded first, which is enough to see the
    // filter change with the library mode.
    m.model.Configuration().LibraryMode = 2;
    m.Run(cmd::AddFiles);
    EXPECT_EQ(m.dialogs.addFilesFilters.back(), AddFilesLibraryFilter);
}

TEST(ProjectCommands, BoardFilesRebuildTheBoardListInEitherCase) {
    // The extension is matched without regard to case, mixed case included. A fresh Menu per name
    // starts each round with a newly loaded project.
    for (const char* name : {"x.BDL", "x.bdl", "x.Bdl"}) {
        Menu m;
        m.OpenDemo();
        // Loading the project already rebuilds the list once, so the test compares against the
        // count after the load instead of zero.
        const int before = m.fakes.boards.rebuilds;
        const std::string board = m.dir + "demo/" + name;
        test::WriteFileBytes(board, "board\n");
        m.dialogs.addFiles.push_back({board});
        m.Run(cmd::AddFiles);
        EXPECT_EQ(m.fakes.boards.rebuilds, before + 1) << name;
        EXPECT_EQ(m.Count(board), 1u);
    }
}

TEST(ProjectCommands, ImportBinaryAddsTheSourceOnlyAfterImport) {
    Menu m;
    m.OpenDemo();
    const std::string before = test::ReadFileBytes(m.file);
    const size_t files = m.model.State().ProjectFiles.Size();
    m.Run(cmd::ImportBinary);
    EXPECT_EQ(m.model.State().ProjectFiles.Size(), files);
    EXPECT_EQ(test::ReadFileBytes(m.file), before);
    // The folder offered to the dialog is the project's, with its final separator, and it is
    // recorded even though the import was cancelled.
    EXPECT_EQ(m.dialogs.importFolders, std::vector<std::string>{m.dir + "demo/"});

    test::WriteFileBytes(m.dir + "demo/data.s", "; data\n");
    // The dialog answers with a bare file name; the command resolves it against the project's
    // folder, so the file is counted under its full path below.
    m.dialogs.importBinary.push_back(std::string("data.s"));
    m.Run(cmd::ImportBinary);
    EXPECT_EQ(m.Count(m.dir + "demo/data.s"), 1u);
    EXPECT_NE(test::ReadFileBytes(m.file).find("\r\ndata.s\r\n"), std::string::npos);
}

TEST(ProjectCommands, CloseSavesAndClosesTheProjectsDocuments) {
    Menu m;
    m.OpenDemo();
    // Both settings get values other than zero, so that the checks after the close prove a reset.
    m.model.Configuration().LibraryMode = 2;
    m.model.Configuration().FixedSizeBootloader = 1;
    // Forgets windows closed while the project was loading, so that the list holds the work of the
    // close alone.
    m.fakes.windows.closed.clear();
    m.Run(cmd::CloseProject);
    EXPECT_FALSE(m.project.ProjectOpen());
    EXPECT_FALSE(m.paneShown);
    EXPECT_EQ(m.model.WindowTitle(), "Qorlan");
    EXPECT_EQ(m.model.Configuration().LibraryMode, 0);
    EXPECT_EQ(m.model.Configuration().FixedSizeBootloader, 0);
    EXPECT_TRUE(m.fakes.watches.Expressions().empty());
    // The backup shows that the project was saved on the way out.
    EXPECT_TRUE(fs::exists(m.dir + "demo/demo.bkp"));
    // A source, an include file and the build's listing are all expected, in any order; further
    // closed paths are allowed.
    const std::vector<std::string>& closed = m.fakes.windows.closed;
    for (const std::string& path :
         {m.dir + "demo/src/main.s", m.dir + "demo/inc/defs.inc", m.dir + "demo/build/demo.lst"})
        EXPECT_NE(std::find(closed.begin(), closed.end(), path), closed.end()) << path;
    EXPECT_FALSE(m.Enabled(cmd::CloseProject));
    EXPECT_FALSE(m.Enabled(cmd::ExportConfiguration));
}

TEST(ProjectCommands, EnabledStatesFollowTheProjectAndTheSession) {
    Menu m;
    for (CommandId id : {cmd::NewProject, cmd::OpenProject, cmd::SaveProject})
        EXPECT_TRUE(m.Enabled(id)) << id;
    // These commands need an open project, while New, Open and Save above are enabled without one.
    for (CommandId id : {cmd::CloseProject, cmd::AddFiles, cmd::ImportBinary, cmd::ProjectSettings,
                         cmd::SetActiveConfiguration, cmd::ExportConfiguration})
        EXPECT_FALSE(m.Enabled(id)) << id;
    m.OpenDemo();
    // A running session blocks what would change the project under it, but Close and Export stay
    // available.
    m.build.sessionActive = true;
    for (CommandId id : {cmd::AddFiles, cmd::ImportBinary, cmd::ProjectSettings, cmd::SetActiveConfiguration})
        EXPECT_FALSE(m.Enabled(id)) << id;
    for (CommandId id : {cmd::CloseProject, cmd::ExportConfiguration})
        EXPECT_TRUE(m.Enabled(id)) << id;
}

// Project > Settings runs the settings dialog on the open project; its OK applies through the
// frame: the objects the change made stale are deleted and the project file holds the change.
TEST(ProjectCommands, SettingsOpensTheDialogAndAppliesItsChanges) {
    Menu m;
    m.OpenDemo();
    // The script runs in place of the dialog, on the same settings object whose OK applies the
    // changes.
    m.dialogs.settings = [](ProjectSettings& settings) {
        EXPECT_EQ(settings.Title(), "Project Settings - demo");
        settings.Form().SetRadio(settings::COptimizerRadios, 4);
        // The demo's "dsp.a" is no valid library name: the first OK shows why and stays open.
        EXPECT_FALSE(settings.Ok());
        // Emptying the library field removes the one entry that was refused, so the second OK can
        // go through.
        settings.Form().SetText(settings::IdLibraries, "");
        EXPECT_TRUE(settings.Ok());
    };
    m.Run(cmd::ProjectSettings);
    EXPECT_EQ(m.dialogs.settingsRuns, 1);
    EXPECT_EQ(m.prompt.Messages().back().text, "dsp.a: Invalid library name");
    EXPECT_EQ(m.model.Configuration().COptimizationLevel, 4);
    // The changed setting concerns the C optimiser, so the C objects are deleted and the assembler
    // objects are kept.
    EXPECT_EQ(m.cObjectsDeleted, 1);
    EXPECT_EQ(m.asmObjectsDeleted, 0);
    EXPECT_GE(m.buildCurrentCleared, 1);
    // Cancel at once changes nothing.
    const std::string saved = test::ReadFileBytes(m.file);
    // Without a script the dialog is still run and counted, but nothing is accepted.
    m.dialogs.settings = nullptr;
    m.Run(cmd::ProjectSettings);
    EXPECT_EQ(m.dialogs.settingsRuns, 2);
    EXPECT_EQ(test::ReadFileBytes(m.file), saved);
}

TEST(ProjectCommands, ActiveConfigurationSwitchSavesSetsTheNameAndLoads) {
    Menu m;
    m.OpenDemo();
    const std::string before = test::ReadFileBytes(m.file);
    m.dialogs.activeConfiguration.push_back(std::string("<default>"));
    m.Run(cmd::SetActiveConfiguration);
    // Choosing the configuration that is already active must not write the project file.
    EXPECT_EQ(test::ReadFileBytes(m.file), before);

    m.dialogs.activeConfiguration.push_back(std::string("Release"));
    m.Run(cmd::SetActiveConfiguration);
    EXPECT_EQ(m.model.State().CurrentConfigName, "Release");
    EXPECT_TRUE(m.project.ProjectOpen());
    EXPECT_EQ(m.model.Configuration().TargetDir, m.dir + "demo/out/release/");
    // The save comes before the name changes, so the file still gives <default> as the current
    // configuration while the model already holds Release.
    EXPECT_NE(test::ReadFileBytes(m.file).find("[CURRENTCONFIG]\r\n<default>"), std::string::npos);
}

TEST(ProjectCommands, ExportOfTheDefaultConfigurationProposesAFolderNameWithoutBrackets) {
    Menu m;
    m.OpenDemo();
    ASSERT_EQ(m.model.State().CurrentConfigName, "<default>");
    m.Run(cmd::ExportConfiguration);
    ASSERT_EQ(m.dialogs.newRequests.size(), 1u);
    // The proposal joins the project and configuration names, "demo" and "<default>", and drops
    // the angle brackets. The caption keeps the name as it is.
    EXPECT_EQ(m.dialogs.newRequests[0].initialName, "demo-default");
    EXPECT_EQ(m.dialogs.newRequests[0].caption, "Export Configuration <default> to Project");
}

TEST(ProjectCommands, ExportProposesItsNameBesideTheProjectAndRefusesTheProjectFolder) {
    Menu m;
    m.OpenDemo();
    // Sets the name alone, without loading that configuration; the proposed name and the caption
    // are derived from it.
    m.model.SetCurrentConfigName("Release");
    // First typed into the project's own folder: refused, nothing deleted, the script cancels.
    m.dialogs.newProject.push_back(std::pair<std::string, std::string>("demo", m.dir));
    m.Run(cmd::ExportConfiguration);
    ASSERT_EQ(m.dialogs.newRequests.size(), 1u);
    // The reference points into the recorded list, so it is read before the next export, which may
    // move the elements when it adds its own request.
    const NewProjectRequest& request = m.dialogs.newRequests[0];
    EXPECT_EQ(request.caption, "Export Configuration Release to Project");
    EXPECT_EQ(request.initialName, "demo-Release");
    // The proposed location is the folder that holds the project folder, so the export lands
    // beside the project and not inside it.
    EXPECT_EQ(request.location, m.dir);
    ASSERT_EQ(m.prompt.Messages().size(), 1u);
    EXPECT_NE(m.prompt.Messages()[0].text.find("project's own folder"), std::string::npos);
    EXPECT_TRUE(fs::exists(m.dir + "demo/src/main.s"));

    // An existing folder is emptied only after the question that says so.
    fs::create_directories(m.dir + "demo-Release");
    test::WriteFileBytes(m.dir + "demo-Release/old.txt", "old\n");
    m.prompt.Answer(PromptNo);
    m.dialogs.newProject.push_back(std::pair<std::string, std::string>("demo-Release", m.dir));
    m.Run(cmd::ExportConfiguration);
    EXPECT_NE(m.prompt.Messages().back().text.find("Everything in it will be deleted"), std::string::npos);
    // Answering No must leave the existing folder as it was.
    EXPECT_TRUE(fs::exists(m.dir + "demo-Release/old.txt"));

    m.prompt.Answer(PromptYes);
    m.dialogs.newProject.push_back(std::pair<std::string, std::string>("demo-Release", m.dir));
    m.Run(cmd::ExportConfiguration);
    EXPECT_FALSE(fs::exists(m.dir + "demo-Release/old.txt"));
    EXPECT_TRUE(fs::exists(m.dir + "demo-Release/demo-Release.dcp"));
    EXPECT_TRUE(fs::exists(m.dir + "demo-Release/src/main.s"));
    // The export writes a separate project; the one that was open stays the current one.
    EXPECT_EQ(m.model.State().ProjectFile, m.file);
}

} // namespace
} // namespace qor

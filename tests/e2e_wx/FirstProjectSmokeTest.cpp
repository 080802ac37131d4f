// A first project as a new user makes it, with the IDE started from the build tree's bin/:
// Project > New (the real dialog, answered as the user would), the chip chosen in Project >
// Settings (the real dialog), a Kyv source added with File > New and written, all under the
// installation folders that IDE finds, with no message box about missing include or library
// folders. Then the real qorlan of bin/ opens the project and runs Rebuild All, which links and
// writes the image, and Start Target against kyvsim, which runs the program to main. A message
// box in those runs would hold the program, so each must end by itself.
#include "WxTestApp.h"

#include "platform/InstallFolders.h"
#include "platform/wx/WxScreenshot.h"
#include "project/RecentProjects.h"
#include "shell/dialogs/NewProjectForm.h"
#include "shell/dialogs/ProjectFileNew.h"
#include "shell/frame/ProjectCommands.h"
#include "shell/settings/ProjectSettingsPages.h"
#include "shell/wx/dialogs/FileTypeDialog.h"
#include "shell/wx/project/NewProjectDialog.h"
#include "shell/wx/project/WxProjectDialogs.h"
#include "shell/wx/settings/ProjectSettingsDialog.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/ProjectServiceFakes.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string Bin = std::string(QOR_BIN_DIR) + "/";

// The first program: counts in R1 for ever.
const char* const FirstSource = "\tPUBLIC\t_main\r\n"
                                "\tSEGMENT\tCODE\r\n"
                                "_main\r\n"
                                "\tCLRW\tR1\r\n"
                                "LOOP\tINCW\tR1\r\n"
                                "\tSJMP\tLOOP\r\n";

template <typename Dialog>
Dialog* ShownDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

void Press(QorDialog* dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->Item(static_cast<uint32_t>(id)));
    dialog->Item(static_cast<uint32_t>(id))->GetEventHandler()->ProcessEvent(click);
}

// The editor the project's new file opens in; only the path matters here.
class OpenedFiles : public DocumentHostIf {
public:
    DocumentId OpenDocument(const std::string& path) override {
        opened.push_back(path);
        return static_cast<DocumentId>(opened.size());
    }
    void RestoreBreakpointMarkers() override {}
    std::vector<std::string> opened;
};

struct QorlanRun {
    int exitStatus = -1;
    std::vector<std::string> report;
    std::string errors;
};

// The report's lines (each ends with LF).
std::vector<std::string> ReportLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool StartsWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The qorlan of bin/ started on the project with one menu command, its window reported and
// pictured, then closed, as scripts/run.sh starts it without a display; in a home of its own.
QorlanRun RunQorlan(const std::string& folder, const std::string& project, const std::string& command,
                    const std::vector<std::string>& extraEnvironment) {
    const std::string home = folder + "home-" + command + "/";
    fs::create_directories(home + "config");
    const std::string report = home + "report.txt";
    std::vector<std::string> environment = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "config"};
    for (const char* keep : {"DISPLAY", "PATH", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(keep))
            environment.push_back(std::string(keep) + "=" + value);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    test::ProgramRequest request{{Bin + "qorlan", "--command=" + command, "--report=" + report,
                                  "--screenshot=" + test::ScratchRoot() + "first-project-" + command + ".png", "--quit",
                                  project},
                                 "",
                                 environment,
                                 std::chrono::seconds(240)};
    const test::ProgramResult result = test::RunProgram(request);
    QorlanRun run;
    run.exitStatus = result.exitStatus;
    run.errors = result.errors;
    if (fs::exists(report))
        run.report = ReportLines(test::ReadFileBytes(report));
    return run;
}

TEST(FirstProjectSmoke, NewAssemblerProjectBuildsAndDebugsWithTheIdeOfTheBuildTree) {
    QOR_REQUIRE_WX();
    const std::string base = test::ScratchFolder();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Qorlan", wxDefaultPosition, wxSize(400, 300));
    ScriptedPrompt prompt;
    SettingsStore profile;
    profile.SetString(RecentProjectSection, NewProjectPathValue, base);
    int32_t noAsk = 0;
    ProjectModel model;
    // The folders of the IDE started from bin/.
    model.SetInstallFolders(DiscoverInstallFolders(Bin + "qorlan"));
    test::FakeProjectServices fakes(prompt);
    FrameProject project(model);
    project.AttachServices(fakes.services);
    FakeBuildService build;
    WxProjectDialogs dialogs(frame, prompt, profile, noAsk);
    ProjectCommands commands(ProjectCommandsParts{model, project, fakes.services, build, dialogs, profile, nullptr,
                                                  nullptr, nullptr, nullptr});
    frame->Show();
    test::SettleWx(200);

    // Project > New: a name typed, OK. The new project's chip is not chosen yet, which its load
    // says; OK keeps the project.
    prompt.Answer(PromptOk);
    wxTheApp->CallAfter([] {
        CNewDialog* dialog = ShownDialog<CNewDialog>();
        ASSERT_NE(dialog, nullptr);
        static_cast<wxTextCtrl*>(dialog->Item(1110))->SetValue("first");
        Press(dialog, QorDialog::IdOk);
    });
    commands.OnNewProject();
    const std::string folder = base + "first/";
    const std::string projectFile = folder + "first.dcp";
    ASSERT_TRUE(fs::exists(projectFile));

    // Project > Settings: the chip chosen in its list and applied.
    wxTheApp->CallAfter([] {
        CSettingN* dialog = ShownDialog<CSettingN>();
        ASSERT_NE(dialog, nullptr);
        auto* chips = dynamic_cast<wxComboBox*>(dialog->Item(settings::IdChip));
        ASSERT_NE(chips, nullptr);
        chips->SetSelection(chips->FindString("QORB620"));
        wxCommandEvent chosen(wxEVT_COMBOBOX, int(settings::IdChip));
        chosen.SetEventObject(chips);
        chips->GetEventHandler()->ProcessEvent(chosen);
        Press(dialog, settings::IdApply);
        Press(dialog, QorDialog::IdOk);
    });
    commands.OnProjectSettings();
    EXPECT_EQ(model.Configuration().Profile.Cpu().name, "QORB620");

    // File > New: a Kyv source named, then written and saved as the user would.
    OpenedFiles editors;
    ProjectFileNewHooks hooks;
    hooks.chooseFileType = [frame](int choice) -> std::optional<FileTypeForm> {
        CFileType dialog(frame, choice);
        wxTheApp->CallAfter([&dialog] {
            auto* kyv = static_cast<wxRadioButton*>(dialog.Item(3302));
            kyv->SetValue(true);
            wxCommandEvent click(wxEVT_RADIOBUTTON, 3302);
            click.SetEventObject(kyv);
            kyv->ProcessWindowEvent(click);
            static_cast<wxTextCtrl*>(dialog.Item(1110))->SetValue("main");
            Press(&dialog, QorDialog::IdOk);
        });
        if (dialog.ShowModal() != QorDialog::IdOk)
            return std::nullopt;
        return dialog.Form();
    };
    ASSERT_EQ(RunProjectFileNew(project, editors, prompt, hooks), folder + "main.s");
    test::WriteFileBytes(folder + "main.s", FirstSource);
    const std::string saved = test::ReadFileBytes(projectFile);
    EXPECT_NE(saved.find("[FILES]\r\nmain.s\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[TARGET]\r\nQORB620"), std::string::npos);

    // No box was about the installation's include or library folder.
    for (const ScriptedPrompt::Shown& shown : prompt.Messages()) {
        EXPECT_EQ(shown.text.find("Include Folder"), std::string::npos) << shown.text;
        EXPECT_EQ(shown.text.find("Library Folder"), std::string::npos) << shown.text;
    }
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "first-project-made.png", error)) << error;
    frame->Destroy();
    test::SettleWx(100);

    // Build > Rebuild All in the qorlan of bin/.
    const QorlanRun built = RunQorlan(base, projectFile, "32826", {});
    ASSERT_EQ(built.exitStatus, 0) << built.errors;
    EXPECT_TRUE(StartsWith(built.report, "build Build completed 0 Error(s) 0 Warning(s)"))
        << ::testing::PrintToString(built.report);
    EXPECT_EQ(test::ReadFileBytes(folder + "build/first.hex").rfind(":", 0), 0u);

    // Debug > Start Target against kyvsim behind COM1: the program runs to main, whose source
    // opens with the debug bar beside it. The project saved when the build run closed holds the
    // XDATA start its link placed, and the image is still up to date: no "Build?" box.
    test::KyvSimProcess sim;
    ASSERT_TRUE(sim.Start({"--chip", "QORB620", "--board", "usb3", "--banks", "3"}, error)) << error;
    const QorlanRun debugged = RunQorlan(base, projectFile, "32774", {"QOR_COMPORT_1=" + sim.SlavePath()});
    ASSERT_EQ(debugged.exitStatus, 0) << debugged.errors;
    EXPECT_TRUE(StartsWith(debugged.report, "pane debugbar")) << ::testing::PrintToString(debugged.report);
    EXPECT_TRUE(StartsWith(debugged.report, "title Qorlan - first - main.s"));
    EXPECT_TRUE(StartsWith(debugged.report, "status COM1: "));
    EXPECT_EQ(sim.Stop(), 0);
}

} // namespace
} // namespace qor

// Project > New on a real display: the New Project dialog is answered as a user would (name
// typed, OK pressed), the project is written and loaded, and its tree shows in the pane; then Add
// Files' result shows in the tree too. A picture of the window goes to the test output folder.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "project/RecentProjects.h"
#include "shell/dialogs/NewProjectForm.h"
#include "shell/wx/project/NewProjectDialog.h"
#include "shell/wx/project/QorProjectTree.h"
#include "shell/wx/project/WxProjectDialogs.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/ProjectServiceFakes.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace qor {
namespace {

namespace fs = std::filesystem;

// The project pane: the tree window made again from the model whenever the project changes.
class TreePane : public ProjectPaneIf {
public:
    // The pane takes ownership of the sizer; FillProjectTree later puts the tree into it.
    TreePane(wxWindow* pane, ProjectModel& model) : pane_(pane), model_(model) {
        pane_->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    // Rebuilds from nothing each time. A child window leaves its sizer when it is destroyed, so
    // the old tree needs no separate removal, and clearing the pointer keeps Items() off a dead
    // window when no new tree follows.
    void FillProjectTree() override {
        if (tree) {
            tree->Destroy();
            tree = nullptr;
        }
        // Without a project file the pane simply stays empty and tree stays null.
        if (model_.State().ProjectFile.empty())
            return;
        tree = new CQorProjectTree(pane_, wxID_ANY, model_.Tree(), model_.State().ProjectFiles,
                                   model_.State().ProjectDir, ProjectTreeViewHooks{});
        pane_->GetSizer()->Add(tree, 1, wxEXPAND);
        tree->Refill();
        pane_->Layout();
    }
    // The rest of the pane's duties do nothing here, since the test looks only at the tree.
    void ShowProjectName(const std::string&) override {}
    void ClearBuildOutput() override {}
    void ShowInfoRootPage() override {}
    void ShowCurrentConfig(const std::string&) override {}
    void ShowTargetProfile(const std::string&) override {}

    // Lists the labels depth first, a parent before its children, and leaves out the root. The
    // result is empty when there is no tree.
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        // Held in a std::function so that the lambda can capture its own name and call itself.
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
            // Each level of the walk has its own cookie, so going into a child does not disturb
            // the enumeration of its siblings.
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
                 child = tree->GetNextChild(item, cookie)) {
                items.push_back(FromWx(tree->GetItemText(child)));
                walk(child);
            }
        };
        if (tree && tree->GetRootItem().IsOk())
            walk(tree->GetRootItem());
        return items;
    }

    // Owned by the pane as a child window; null until a project has been shown.
    CQorProjectTree* tree = nullptr;

private:
    wxWindow* pane_;
    ProjectModel& model_;
};

// The command creates the dialog itself and hands out no pointer, so it is looked up among the
// top-level windows. Null means that none is shown.
CNewDialog* OpenNewDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CNewDialog*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

TEST(ProjectCommandsSmoke, NewShowsTheProjectInTheTree) {
    QOR_REQUIRE_WX();
    const std::string base = test::ScratchFolder();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Project", wxDefaultPosition, wxSize(360, 280));
    auto* pane = new wxPanel(frame);
    ScriptedPrompt prompt;
    // The new project's target is still empty: OK at the load's warning keeps the project.
    prompt.Answer(PromptOk);
    SettingsStore profile;
    // Sets the folder for new projects, which is why "demo" ends up in base + "demo/" further
    // down.
    profile.SetString(RecentProjectSection, NewProjectPathValue, base);
    int32_t noAsk = 0;
    ProjectModel model;
    fs::create_directories(base + "install/include");
    fs::create_directories(base + "install/lib");
    model.Variables().Set("IncDir", base + "install/include/", true);
    model.Variables().Set("LibDir", base + "install/lib/", true);
    TreePane treePane(pane, model);
    test::FakeProjectServices fakes(prompt);
    // The same fakes as usual, except that the pane is the real tree. The members are filled by
    // position, so the order matters.
    ProjectServices services{prompt,        fakes.files,    fakes.boards, fakes.imageCheck,
                             fakes.windows, fakes.windows,  fakes.tags,   fakes.breakpoints,
                             fakes.watches, fakes.debugger, treePane,     &fakes.histories,
                             nullptr};
    FrameProject project(model);
    project.AttachServices(services);
    FakeBuildService build;
    WxProjectDialogs dialogs(frame, prompt, profile, noAsk);
    ProjectCommands commands(
        ProjectCommandsParts{model, project, services, build, dialogs, profile, nullptr, nullptr, nullptr, nullptr});
    frame->Show();
    ::qor::test::SettleWx(200);

    bool answered = false;
    // Queued before the command runs, because OnNewProject does not return until its dialog is
    // answered; the dialog's own event loop then runs this.
    wxTheApp->CallAfter([&] {
        CNewDialog* dialog = OpenNewDialog();
        // A failed assertion leaves only the lambda, not the test, so the flag set at its end
        // tells the test body whether the dialog was really answered.
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->Item(QorDialog::IdOk)->IsEnabled());
        // SetValue sends a text event, as typing does, so the dialog takes notice of the name.
        static_cast<wxTextCtrl*>(dialog->Item(1110))->SetValue("demo");
        wxCommandEvent ok(wxEVT_BUTTON, QorDialog::IdOk);
        ok.SetEventObject(dialog);
        dialog->ProcessWindowEvent(ok);
        answered = true;
    });
    commands.OnNewProject();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(fs::exists(base + "demo/demo.dcp"));
    EXPECT_TRUE(project.ProjectOpen());
    EXPECT_EQ(model.State().ProjectName, "demo");

    // A file added to the new project shows in the tree.
    const std::string source = base + "demo/main.s";
    // Written first, so that the file exists on disk when it is added.
    test::WriteFileBytes(source, "\tEND\n");
    project.AddFileToProject(source);
    ::qor::test::SettleWx(200);
    ASSERT_NE(treePane.tree, nullptr);
    // The whole walk yields one label, so the file is listed by its bare name with no folder node
    // above it.
    EXPECT_EQ(treePane.Items(), std::vector<std::string>{"main.s"});

    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "project-new.png", error)) << error;
    frame->Destroy();
    ::qor::test::SettleWx(100);
}

} // namespace
} // namespace qor

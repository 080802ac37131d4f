// The application object: start-up, exit, file opening and the application's commands.
#include "shell/wx/app/QorApp.h"

#include "platform/UserSettingsPath.h"
#include "platform/wx/WxText.h"
#include "shell/dialogs/ProjectFileNew.h"
#include "shell/documents/OpenDocument.h"
#include "shell/menus/MainFrameMenus.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/ScriptedRun.h"
#include "shell/wx/dialogs/FileTypeDialog.h"

#include <cstdio>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/timer.h>

namespace qor {

namespace {

// How long a scripted run waits after start before it takes its picture: long enough for the
// window manager and GTK to draw the frame.
constexpr int ScriptedRunDelayMs = 1500;
// Used twice: as the pause between the commands and the picture, and as the wait before trying
// again when the timer fired inside a yielding event loop.
constexpr int ScriptedCommandSettleMs = 500;

} // namespace

CQorApp::CQorApp() = default;

// The order matters: the core is made first because the command handlers read settings and recent
// files from it, and the router and command table are filled before the core's own start-up, which
// gets this object to call back. Problems found in the profile are only printed and do not stop
// the start.
bool CQorApp::InitInstance() {
    SetAppName("Qorlan");
    core_ = std::make_unique<QorAppCore>(UserSettingsPath(ProfileProgramName), ExecutablePath());
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(FromWx(argv[i]));
    commandLine_ = ParseAppCommandLine(args);

    router_.SetApplication(this);
    BuildCommands();
    if (!core_->InitInstance(*this, args))
        return false;
    for (const std::string& problem : core_->ProfileProblems())
        std::fprintf(stderr, "qorlan: %s\n", problem.c_str());
    StartScriptedRun();
    return true;
}

// The core is missing if start-up never got as far as making it. Settings that cannot be written
// are reported, but the exit code stays that of wxApp.
int CQorApp::ExitInstance() {
    std::string error;
    if (core_ && !core_->ExitInstance(error))
        std::fprintf(stderr, "qorlan: cannot write the settings: %s\n", error.c_str());
    return wxApp::OnExit();
}

// The frame is remembered only once Create has succeeded, so a null frame_ elsewhere means there
// is no usable window. A failed one goes through Destroy, as wx top-level windows are not deleted
// directly.
bool CQorApp::CreateMainFrame() {
    auto* frame = new CMainFrame(*this, router_);
    if (!frame->Create()) {
        frame->Destroy();
        return false;
    }
    frame_ = frame;
    frame->checkForUpdate = [this](bool interactive) { return RunUpdateCheck(interactive); };
    SetTopWindow(frame);
    return true;
}

void CQorApp::AcceptDroppedFiles() {
    frame_->DragAcceptFiles(true);
}

std::vector<ScreenRect> CQorApp::Monitors() const {
    std::vector<ScreenRect> monitors;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        wxRect r = wxDisplay(i).GetGeometry();
        // Right and bottom lie just past the last pixel, and the sums are made in 64 bits so they
        // cannot overflow an int. A 1920 wide monitor at x 1920 gives left 1920 and right 3840.
        monitors.push_back(ScreenRect{r.x, r.y, int64_t(r.x) + r.width, int64_t(r.y) + r.height});
    }
    return monitors;
}

void CQorApp::ShowMaximised() {
    frame_->Maximize(true);
    frame_->Show();
}

void CQorApp::ShowNormal(const ScreenRect& rect) {
    // SetSize wants a width and height, not edges: left 100 and right 900 give a width of 800. It
    // comes before Show so the window first appears in its place.
    frame_->SetSize(int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top));
    frame_->Show();
}

DocumentId CQorApp::OpenDocumentFile(const std::string& path) {
    if (!frame_)
        return 0;
    OpenDocumentContext context{frame_->Project(), *frame_, frame_->Prompt(), core_->RecentFileFlag()};
    // The qualifier is needed: inside the class the plain name finds this member and not the free
    // function. A zero result means nothing was opened, and such a path is not added to the recent
    // files.
    DocumentId document = qor::OpenDocumentFile(path, context);
    if (document)
        core_->AddToRecentFileList(path);
    return document;
}

void CQorApp::BuildCommands() {
    CommandTable& t = Commands();
    t.On(cmd::FileNew, [this](CommandId) { OnFileNew(); });
    t.On(cmd::FileOpen, [this](CommandId) { OnFileOpen(); });
    t.On(cmd::CheckUpdatesOnStart, [this](CommandId) {
        ProfileSettings& s = core_->Settings();
        s.checkUpdates = s.checkUpdates ? 0 : 1;
    });
    t.Update(cmd::CheckUpdatesOnStart, [this](CommandUi& ui) { ui.SetCheck(core_->Settings().checkUpdates != 0); });
    t.On(cmd::CheckUpdateNow, [this](CommandId) { RunUpdateCheck(true); });
    // The range includes its last id, hence the minus one. It covers the list's full capacity, so
    // ids past the current entries also arrive here and have to be checked against the real count.
    constexpr CommandId lastRecentFile = RecentFileList::FirstCommand + RecentFileList::Capacity - 1;
    t.OnRange(RecentFileList::FirstCommand, lastRecentFile, [this](CommandId id) {
        size_t index = id - RecentFileList::FirstCommand;
        RecentFileList& files = core_->RecentFiles();
        if (index >= files.Entries().size())
            return;
        // A file that no longer opens leaves the list.
        if (!OpenDocumentFile(files.Entries()[index]))
            files.Remove(index);
    });
    t.UpdateRange(RecentFileList::FirstCommand, lastRecentFile, [this](CommandUi& ui) {
        ui.Enable(ui.Id() - RecentFileList::FirstCommand < core_->RecentFiles().Entries().size());
    });
    t.On(cmd::AppExit, [this](CommandId) {
        if (frame_)
            frame_->Close();
    });
}

void CQorApp::OnFileNew() {
    if (!frame_)
        return;
    if (!frame_->Project().ProjectOpen()) {
        frame_->OpenDocument("");
        return;
    }
    ProjectFileNewHooks hooks;
    hooks.chooseFileType = [this](int choice) -> std::optional<FileTypeForm> {
        // Cancelling the dialog gives an empty optional, which tells the caller that no type was
        // chosen.
        CFileType dialog(frame_, choice);
        if (dialog.ShowModal() != QorDialog::IdOk)
            return std::nullopt;
        return dialog.Form();
    };
    RunProjectFileNew(frame_->Project(), *frame_, frame_->Prompt(), hooks);
}

void CQorApp::OnFileOpen() {
    if (!frame_)
        return;
    FrameProjectIf& project = frame_->Project();
    std::string folder = project.ProjectOpen() ? project.ProjectFolder() : project.AssemblerProjectFolder();
    wxFileDialog dialog(frame_, "Open", ToWx(folder), wxString(), DialogFilter(FileOpenFilter), wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    std::string path = FromWx(dialog.GetPath());
    if (FileOpenAccepts(path))
        OpenDocumentFile(path);
}

// Works in stages on a single one-shot timer that the handler starts again as needed. With
// commands given, the first firing at 1500 ms runs them and the next, about 500 ms later, takes
// the picture and writes the report; without commands both happen at the first firing.
void CQorApp::StartScriptedRun() {
    if (commandLine_.screenshotPath.empty() && commandLine_.reportPath.empty() && !commandLine_.quitAfterStart &&
        commandLine_.commands.empty())
        return;
    // First the commands; the picture and the report after what they posted has run.
    scriptedRun_ = std::make_unique<wxTimer>();
    // The handler keeps a plain pointer to the timer it is bound to, which scriptedRun_ owns, so
    // the timer exists whenever the handler is called.
    wxTimer* timer = scriptedRun_.get();
    timer->Bind(wxEVT_TIMER, [this, timer](wxTimerEvent&) {
        if (!frame_)
            return;
        // A timer may fire inside a wait of the event loop: Paste's update rule waits for the
        // clipboard's answer while the tool bar is being updated. The report asks the menus for
        // their state, Paste's rule among them, which may not wait for the clipboard a second
        // time inside the first wait; the run goes on once the loop runs again.
        if (const wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && loop->IsYielding()) {
            // Nothing has been used up yet, so the next firing starts at the same stage. Without
            // this restart the one-shot timer would stay silent and the run would end here.
            timer->StartOnce(ScriptedCommandSettleMs);
            return;
        }
        if (!commandLine_.commands.empty()) {
            // A command that is refused is reported and the ones after it still run.
            for (CommandId id : commandLine_.commands)
                if (!router_.Execute(id))
                    std::fprintf(stderr, "qorlan: command %u is not available\n", unsigned(id));
            // The empty list is what sends the next firing on to the picture and report; left
            // filled, the commands would run again each time.
            commandLine_.commands.clear();
            timer->StartOnce(ScriptedCommandSettleMs);
            return;
        }
        std::string error;
        if (!commandLine_.screenshotPath.empty()) {
            if (SaveWindowScreenshot(frame_, commandLine_.screenshotPath, error))
                std::printf("qorlan: screenshot saved to %s\n", commandLine_.screenshotPath.c_str());
            else
                std::fprintf(stderr, "qorlan: no screenshot: %s\n", error.c_str());
        }
        if (!commandLine_.reportPath.empty() &&
            !WriteReportLines(commandLine_.reportPath, frame_->DescribeForReport(), error))
            std::fprintf(stderr, "qorlan: no report: %s\n", error.c_str());
        // Output to a pipe or file is buffered, so the message is pushed out before the frame may
        // close.
        std::fflush(stdout);
        // Closing comes last because the picture and the report both read the frame.
        if (commandLine_.quitAfterStart)
            frame_->Close();
    });
    timer->StartOnce(ScriptedRunDelayMs);
}

} // namespace qor

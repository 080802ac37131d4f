// The application object: start-up (InitInstance) and exit (ExitInstance) over the headless
// QorAppCore, the one way files are opened (OpenDocumentFile), and the commands the application
// owns (File New, File Open, the update-check switch, Exit).
#pragma once
#include "platform/CommandRouter.h"
#include "shell/app/AppCommandLine.h"
#include "shell/app/AppCore.h"

#include <memory>
#include <wx/app.h>
#include <wx/timer.h>

namespace qor {

class CMainFrame;

class CQorApp : public wxApp, public CommandTarget, public AppStartupHostIf {
public:
    CQorApp();

    bool OnInit() override { return InitInstance(); }
    int OnExit() override { return ExitInstance(); }

    bool InitInstance();
    int ExitInstance();

    // Every request to open a file goes through here.
    DocumentId OpenDocumentFile(const std::string& path) override;

    ProfileSettings& Settings() { return core_->Settings(); }
    SettingsStore& Profile() { return core_->Profile(); }
    const InstallFolders& Folders() const { return core_->Folders(); }
    const RecentFileList& RecentFiles() const { return core_->RecentFiles(); }
    // Writes the settings file now (the recent lists changed); false with the reason.
    bool SaveProfile(std::string& error) { return core_->SaveProfile(error); }
    // Records the path while the recent-file flag is set.
    void AddToRecentFileList(const std::string& path) { core_->AddToRecentFileList(path); }
    CMainFrame* MainFrame() const { return frame_; }
    // Called by the frame as it goes, so that nothing reaches it afterwards.
    void ForgetMainFrame() { frame_ = nullptr; }

    // AppStartupHostIf
    bool CreateMainFrame() override;
    void AcceptDroppedFiles() override;
    std::vector<ScreenRect> Monitors() const override;
    void ShowMaximised() override;
    void ShowNormal(const ScreenRect& rect) override;

private:
    // The update check (AppUpdateCheck.cpp): the timer's silent one and Help > "Check for Update now".
    bool RunUpdateCheck(bool interactive);
    void BuildCommands();
    void OnFileNew();
    void OnFileOpen();
    void StartScriptedRun();

    std::unique_ptr<QorAppCore> core_;
    CommandRouter router_;
    CMainFrame* frame_ = nullptr;
    AppCommandLine commandLine_;
    std::unique_ptr<wxTimer> scriptedRun_;
};

} // namespace qor

wxDECLARE_APP(qor::CQorApp);

// The application object's start and end without its windows: the profile is read into the
// settings record, the main frame is created, the command line is carried out and the window is
// placed, in this order; at the end the settings are written back. A start that fails writes
// nothing back, so a half-started run never spoils the profile.
//
// The GUI supplies the windows through AppStartupHostIf; tests record what is asked of it.
#pragma once
#include "platform/InstallFolders.h"
#include "platform/SettingsStore.h"
#include "shell/app/AppRecentFiles.h"
#include "shell/app/ProfileSettings.h"
#include "shell/app/WindowPlacement.h"
#include "shell/services/MainFrameServices.h"

#include <string>
#include <vector>

namespace qor {

class AppStartupHostIf {
public:
    virtual ~AppStartupHostIf() = default;
    // The main frame with its menus, bars and panes; false when it cannot be created.
    virtual bool CreateMainFrame() = 0;
    virtual void AcceptDroppedFiles() = 0;
    // Opens a file through the application's OpenDocumentFile.
    virtual DocumentId OpenDocumentFile(const std::string& path) = 0;
    virtual std::vector<ScreenRect> Monitors() const = 0;
    virtual void ShowMaximised() = 0;
    virtual void ShowNormal(const ScreenRect& rect) = 0;
};

class QorAppCore {
public:
    // `profilePath` is the per-user settings file (empty: nothing is read or written);
    // `executablePath` gives the installation folders.
    QorAppCore(std::string profilePath, std::string executablePath);

    // False ends the program; then ExitInstance writes nothing.
    bool InitInstance(AppStartupHostIf& host, const std::vector<std::string>& args);
    // Writes the settings back (after InitInstance succeeded). False with the reason when the
    // profile could not be written.
    bool ExitInstance(std::string& error);
    // Writes the settings and the recent lists as they stand now, so that a list that changed
    // survives a program that does not reach its exit. Same result as ExitInstance.
    bool SaveProfile(std::string& error);

    ProfileSettings& Settings() { return settings_; }
    SettingsStore& Profile() { return profile_; }
    const InstallFolders& Folders() const { return folders_; }
    const std::string& ProfilePath() const { return profilePath_; }
    // Set while the next opened document is to be recorded in the recent-file list.
    bool& RecentFileFlag() { return recentFileFlag_; }
    // Records the path when the recent-file flag is set, and clears the flag.
    void AddToRecentFileList(const std::string& path);
    RecentFileList& RecentFiles() { return recentFiles_; }
    const RecentFileList& RecentFiles() const { return recentFiles_; }
    // Lines of the profile that could not be read (they are dropped at the next write).
    const std::vector<std::string>& ProfileProblems() const { return problems_; }

private:
    std::string profilePath_;
    std::string executablePath_;
    SettingsStore profile_;
    ProfileSettings settings_;
    InstallFolders folders_;
    RecentFileList recentFiles_;
    std::vector<std::string> problems_;
    bool recentFileFlag_ = false;
    bool started_ = false;
};

} // namespace qor

// Start-up and exit of the application object, in the order the IDE depends on.
#include "shell/app/AppCore.h"

#include "shell/app/AppCommandLine.h"

#include <clocale>

namespace qor {

QorAppCore::QorAppCore(std::string profilePath, std::string executablePath)
    : profilePath_(std::move(profilePath)), executablePath_(std::move(executablePath)) {}

bool QorAppCore::InitInstance(AppStartupHostIf& host, const std::vector<std::string>& args) {
    // Texts are bytes and numbers are read and written locale-free throughout.
    std::setlocale(LC_ALL, "C");
    // There is no diagnostic library on this platform; crashes are left to the system's reports.

    problems_.clear();
    if (!profilePath_.empty())
        profile_.Load(profilePath_, problems_);
    settings_ = ReadProfileSettings(profile_);
    recentFiles_.Read(profile_);
    folders_ = DiscoverInstallFolders(executablePath_);

    if (!host.CreateMainFrame())
        return false;
    host.AcceptDroppedFiles();

    AppCommandLine line = ParseAppCommandLine(args);
    if (!line.embedded) {
        if (!line.fileName.empty())
            host.OpenDocumentFile(line.fileName);

        StartPlacement placement = DecideStartPlacement(settings_, host.Monitors());
        if (placement.maximised)
            host.ShowMaximised();
        else
            host.ShowNormal(placement.rect);
    }
    recentFileFlag_ = false;
    started_ = true;
    return true;
}

void QorAppCore::AddToRecentFileList(const std::string& path) {
    if (!recentFileFlag_)
        return;
    recentFiles_.Add(path);
    recentFileFlag_ = false;
}

bool QorAppCore::ExitInstance(std::string& error) {
    return SaveProfile(error);
}

bool QorAppCore::SaveProfile(std::string& error) {
    if (!started_ || profilePath_.empty())
        return true;
    std::string binFolder = folders_.bin;
    recentFiles_.Write(profile_);
    WriteProfileSettings(settings_, binFolder, profile_);
    return profile_.Save(profilePath_, error);
}

} // namespace qor

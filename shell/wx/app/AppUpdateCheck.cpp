// The application's update check over the real transfer: the installed version and the server
// come from the installation's machine-wide settings (no server: nothing is tried), the skipped
// version from the user's profile, and an accepted offer opens with the desktop's opener.
#include "platform/DetachedLaunch.h"
#include "platform/HttpClient.h"
#include "shell/dialogs/UpdateChecker.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"

#include <wx/utils.h>

namespace qor {

bool CQorApp::RunUpdateCheck(bool interactive) {
    if (!frame_)
        return false;
    HttpClient http("Qorlan Updater");
    UpdateCheckParts parts{frame_->Prompt(), Profile(), http, LaunchDetached, {}, {}};
    ReadMachineUpdateValues(Folders().machineSettings, parts.installedVersion, parts.server);
    // The transfer blocks the window for at most its time-outs; show that it is busy.
    wxBusyCursor busy;
    return CheckForUpdate(interactive, parts);
}

} // namespace qor

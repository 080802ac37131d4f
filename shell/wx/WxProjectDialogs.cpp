// The project commands' dialogs as wx dialogs.
#include "shell/wx/WxProjectDialogs.h"

#include "platform/wx/WxFileChooser.h"
#include "platform/wx/WxText.h"
#include "shell/wx/ActiveConfigDialog.h"
#include "shell/wx/MyFileDialog.h"
#include "shell/wx/NewProjectDialog.h"
#include "shell/wx/WxBinImport.h"

namespace qor {

std::optional<NewProjectAnswer> WxProjectDialogs::NewProject(const NewProjectRequest& request) {
    CNewDialog dialog(parent_, prompt_, profile_, request.location, request.caption, request.initialName);
    // Both rules are optional and must be in place before ShowModal, as the dialog runs to its end
    // inside that call. An empty check or question leaves the dialog's own setting alone.
    if (request.refuseFolder)
        dialog.Rules().SetFolderCheck(request.refuseFolder);
    if (!request.reuseQuestion.empty())
        dialog.Rules().SetReuseQuestion(request.reuseQuestion);
    // A dialog that reports an error after construction is never shown, because the test stops at
    // its first half. The caller gets the same empty answer as for a cancel.
    if (!dialog.Error().empty() || dialog.ShowModal() != QorDialog::IdOk)
        return std::nullopt;
    return NewProjectAnswer{dialog.Form().Name(), dialog.Form().ProjectFolder()};
}

std::optional<std::string> WxProjectDialogs::OpenProjectFile(const std::string& folder) {
    FileChooserRequest request;
    request.title = "Open";
    request.filters = {{"Project files (*.dcp)", "*.dcp"}};
    request.defaultExtension = "dcp";
    request.folder = folder;
    // The default extension is given without a dot, unlike the pattern in the filter.
    return WxFileChooser(parent_).ChooseFile(request);
}

std::vector<std::string> WxProjectDialogs::AddFiles(const std::string& folder, const std::string& filter) {
    CMyFileDialog dialog(parent_, DialogFilter(filter), noAsk_);
    dialog.SetDirectory(ToWx(folder));
    std::vector<std::string> chosen;
    // This dialog is compared with the toolkit's wxID_OK, while the dialogs around it use
    // QorDialog::IdOk. Cancelling gives an empty list, so callers need no separate case for it.
    if (dialog.ShowModal() != wxID_OK)
        return chosen;
    wxArrayString paths;
    dialog.GetPaths(paths);
    for (const wxString& path : paths)
        chosen.push_back(FromWx(path));
    return chosen;
}

std::optional<std::string> WxProjectDialogs::ImportBinary(const std::string& projectFolder) {
    WxBinImport dialog(parent_, projectFolder, prompt_);
    if (!dialog.Error().empty() || dialog.ShowModal() != QorDialog::IdOk)
        return std::nullopt;
    // The destination is read from the model before the dialog, a local object, goes away.
    return dialog.Model().Destination();
}

void WxProjectDialogs::SelectActiveConfiguration(const std::vector<std::string>& names, const std::string& current,
                                                 const ActiveConfigSwitch& actions) {
    CActiveConfig dialog(parent_, names, current, actions);
    // The modal result is dropped and nothing is returned; the caller's part in the switch is the
    // actions handed to the dialog. With an error the dialog does not open.
    if (dialog.Error().empty())
        dialog.ShowModal();
}

} // namespace qor

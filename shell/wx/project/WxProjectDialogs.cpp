// The project commands' dialogs as wx dialogs.
#include "shell/wx/project/WxProjectDialogs.h"

#include "common/Paths.h"
#include "platform/wx/WxFileChooser.h"
#include "platform/wx/WxText.h"
#include "shell/wx/dialogs/DirDialog.h"
#include "shell/wx/project/ActiveConfigDialog.h"
#include "shell/wx/project/MyFileDialog.h"
#include "shell/wx/project/NewConfigDialog.h"
#include "shell/wx/project/NewProjectDialog.h"
#include "shell/wx/project/WxBinImport.h"
#include "shell/wx/settings/EfuFileDialog.h"
#include "shell/wx/settings/ProjectSettingsDialog.h"

#include <wx/filedlg.h>

namespace qor {

namespace {
// The list closes with two bars, which a wx wildcard does not have, so it goes through
// DialogFilter before a wxFileDialog gets it.
constexpr const char* LibraryFileFilter = "Library file (*.a)|*.a||";

// The files chosen in a file dialog that takes several; none after Cancel.
std::vector<std::string> ChosenFiles(wxFileDialog& dialog) {
    std::vector<std::string> chosen;
    if (dialog.ShowModal() != wxID_OK)
        return chosen;
    // A dialog made with wxFD_MULTIPLE has to be asked through GetPaths, as GetPath is for a
    // single choice. Both callers hand in such a dialog.
    wxArrayString paths;
    dialog.GetPaths(paths);
    for (const wxString& path : paths)
        chosen.push_back(FromWx(path));
    return chosen;
}
} // namespace

// Runs the New Project dialog and takes the answer from its form. A dialog that could not be built
// and one the user cancelled both give nullopt, so the caller cannot tell them apart.
std::optional<NewProjectAnswer> WxProjectDialogs::NewProject(const NewProjectRequest& request) {
    CNewDialog dialog(parent_, prompt_, profile_, request.location, request.caption, request.initialName);
    // Both rules are optional in the request and must be in place before ShowModal blocks; one
    // left out keeps whatever the dialog started with.
    if (request.refuseFolder)
        dialog.Rules().SetFolderCheck(request.refuseFolder);
    if (!request.reuseQuestion.empty())
        dialog.Rules().SetReuseQuestion(request.reuseQuestion);
    // Error() is tested first, and the short circuit keeps a dialog that failed to build from
    // being shown.
    if (!dialog.Error().empty() || dialog.ShowModal() != QorDialog::IdOk)
        return std::nullopt;
    return NewProjectAnswer{dialog.Form().Name(), dialog.Form().ProjectFolder()};
}

std::optional<std::string> WxProjectDialogs::OpenProjectFile(const std::string& folder) {
    FileChooserRequest request;
    request.title = "Open";
    request.filters = {{"Project files (*.dcp)", "*.dcp"}};
    // The default extension is given without a dot, unlike the pattern in the filter above.
    request.defaultExtension = "dcp";
    request.folder = folder;
    return WxFileChooser(parent_).ChooseFile(request);
}

// The dialog gets noAsk_ by reference, so its check box can change the profile value itself. The
// folder must be set before ChosenFiles starts the modal loop.
std::vector<std::string> WxProjectDialogs::AddFiles(const std::string& folder, const std::string& filter) {
    CMyFileDialog dialog(parent_, DialogFilter(filter), noAsk_);
    dialog.SetDirectory(ToWx(folder));
    return ChosenFiles(dialog);
}

// After OK the answer is the destination kept by the dialog's model; a failed build or Cancel
// gives nullopt.
std::optional<std::string> WxProjectDialogs::ImportBinary(const std::string& projectFolder) {
    WxBinImport dialog(parent_, projectFolder, prompt_);
    if (!dialog.Error().empty() || dialog.ShowModal() != QorDialog::IdOk)
        return std::nullopt;
    return dialog.Model().Destination();
}

// Nothing is returned, so a switch can reach the caller only through `actions`, which must stay
// valid until the modal loop ends.
void WxProjectDialogs::SelectActiveConfiguration(const std::vector<std::string>& names, const std::string& current,
                                                 const ActiveConfigSwitch& actions) {
    CActiveConfig dialog(parent_, names, current, actions);
    if (dialog.Error().empty())
        dialog.ShowModal();
}

std::optional<std::string> WxProjectDialogs::ChooseFolder(const std::string& start) {
    CDirDialog chooser(parent_, prompt_);
    // The start folder goes in through the same value that is read back after OK.
    chooser.SetResultFolder(start);
    if (!chooser.Error().empty() || chooser.ShowModal() != QorDialog::IdOk)
        return std::nullopt;
    return chooser.ResultFolder();
}

std::vector<std::string> WxProjectDialogs::ChooseLibraryFiles(const std::string& folder) {
    wxFileDialog dialog(parent_, wxFileSelectorPromptStr, ToWx(folder), wxString(), DialogFilter(LibraryFileFilter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    return ChosenFiles(dialog);
}

// The current path is split so that the chooser opens in its folder with its name filled in:
// "out/fw.bin" gives the name "fw.bin".
std::optional<std::string> WxProjectDialogs::ChooseImageFile(const std::string& start) {
    FileChooserRequest request;
    request.filters = {{"Image file (*.bin)", "*.bin"}};
    request.folder = PathDirectory(start);
    request.fileName = PathFileName(start);
    return WxFileChooser(parent_).ChooseFile(request);
}

// There is no result to hand back, because the dialog does its own saving.
void WxProjectDialogs::ShowEfuFile(const EfuFileProposal& proposal) {
    CEfuFileDialog dialog(parent_, prompt_, proposal);
    if (dialog.Error().empty())
        dialog.ShowModal();
}

std::optional<NewConfigAnswer> WxProjectDialogs::NewConfiguration(const std::vector<std::string>& names,
                                                                  const std::string& projectDir) {
    CNewConfig dialog(parent_, prompt_, names, projectDir);
    if (!dialog.Error().empty() || dialog.ShowModal() != QorDialog::IdOk)
        return std::nullopt;
    return NewConfigAnswer{dialog.Form().Name(), dialog.Form().Folder()};
}

void WxProjectDialogs::RunProjectSettings(ProjectSettings& settings) {
    CSettingN dialog(parent_, settings);
    // CSettingN can fail in its frame template or in its pages, and each has its own error text.
    // The message joins the two, as either may be empty.
    if (!dialog.Error().empty() || !dialog.PageError().empty()) {
        prompt_.MessageBox("Project Settings: " + dialog.Error() + dialog.PageError(), "Qorlan", PromptButtons::Ok,
                           PromptIcon::Error);
        return;
    }
    // The dialogs it opens stand on it.
    wxWindow* frame = parent_;
    // While the modal loop runs, a call such as ChooseFolder or NewConfiguration on this object
    // takes the settings dialog as its parent. The old parent must be back before `dialog` goes
    // out of scope, or parent_ would point at a destroyed window.
    parent_ = &dialog;
    dialog.ShowModal();
    parent_ = frame;
}

} // namespace qor

// The window of the Import Binary File dialog (template 243) over its model shell/BinImport:
// Select... opens a file chooser, Import copies the fields into the model and ends the dialog
// once the source is written; messages show in the dialog.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/BinImport.h"

#include <memory>
#include <string>

namespace qor {

class PromptIf;

class WxBinImport : public QorDialog {
public:
    // Check Error() afterwards, as for every QorDialog. The prompt asks before a file is replaced.
    WxBinImport(wxWindow* parent, const std::string& projectFolder, PromptIf& prompt);

    BinImport& Model() { return model_; }
    // In place of the standard file dialog; the chooser must outlive the dialog.
    void SetFileChooser(FileChooserIf& chooser) { chooser_ = &chooser; }

private:
    void OnSelect(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void ShowModel();
    void ReadFields();

    BinImport model_;
    PromptIf& prompt_;
    std::unique_ptr<FileChooserIf> ownChooser_;
    FileChooserIf* chooser_;
};

} // namespace qor

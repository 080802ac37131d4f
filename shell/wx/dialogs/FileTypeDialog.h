// "Select File Type": the kind of a new file and its name.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/FileTypeForm.h"

namespace qor {

class CFileType : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 176;

    CFileType(wxWindow* parent, int choice);

    const FileTypeForm& Form() const { return form_; }

private:
    void Update();

    FileTypeForm form_;
};

} // namespace qor

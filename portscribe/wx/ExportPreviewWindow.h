// The "Descriptor Preview" window: one export's text in a read-only fixed-pitch box, with
// "Copy to Clipboard", "Save as File" and "CLOSE". The buttons act through the headless
// export functions (ExportSave.h); sizers keep the box filling the window when it is resized.
// Shown modally, "CLOSE" ends it with 1 and closing it otherwise with 0.
#pragma once
#include "portscribe/ExportSave.h"
#include "portscribe/ExportText.h"

#include <string>
#include <wx/dialog.h>

class wxTextCtrl;

namespace qor::portscribe {

enum : int {
    PreviewCloseId = 1,
    PreviewTextId = 8001,
    PreviewCopyId = 8002,
    PreviewSaveId = 8003,
};

struct ExportPreviewServices {
    ExportSaveContext& save;
    ClipboardIf& clipboard;
};

class ExportPreviewWindow : public wxDialog {
public:
    ExportPreviewWindow(wxWindow* parent, ExportOutput output, std::string baseName, ExportPreviewServices services);

    const ExportOutput& Output() const { return output_; }
    wxTextCtrl* TextBox() const { return text_; }

private:
    void OnCopy();
    void OnSave();

    ExportOutput output_;
    std::string baseName_;
    ExportPreviewServices services_;
    wxTextCtrl* text_ = nullptr;
};

} // namespace qor::portscribe

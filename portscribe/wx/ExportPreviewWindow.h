// The "Descriptor Preview" window: one export's text in a read-only fixed-pitch box, with
// "Copy to Clipboard", "Save as File" and "CLOSE". The buttons act through the headless
// export functions (ExportSave.h); sizers keep the box filling the window when it is resized.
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

// Runs the preview of the set's export modally; the window's result (1 after "CLOSE").
int ShowExportPreview(wxWindow* owner, DescriptorSet& set, std::string_view symbolName, std::string_view baseName,
                      ExportKind kind, ExportPreviewServices services);

} // namespace qor::portscribe

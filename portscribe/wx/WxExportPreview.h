// The export preview of the main window: the text of the chosen kind, built from the descriptor
// set, in the "Descriptor Preview" window shown modally over the main window.
#pragma once
#include "portscribe/ExportPreview.h"
#include "portscribe/ExportSave.h"

class wxWindow;

namespace qor::portscribe {

class WxExportPreview : public ExportPreviewIf {
public:
    // The context and the clipboard must outlive the preview.
    WxExportPreview(wxWindow* parent, ExportSaveContext& save, ClipboardIf& clipboard)
        : parent_(parent), save_(save), clipboard_(clipboard) {}

    void ShowExportPreview(DescriptorSet& set, const ConfigText& symbolName, std::string_view baseName,
                           ExportKind kind) override;

private:
    wxWindow* parent_;
    ExportSaveContext& save_;
    ClipboardIf& clipboard_;
};

} // namespace qor::portscribe

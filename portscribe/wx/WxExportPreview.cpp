/*
 * Builds the export text from the descriptor set first, then shows it in a modal preview window,
 * so the call returns only after the user has closed that window.
 */
#include "portscribe/wx/WxExportPreview.h"

#include "common/VersionInfo.h"
#include "portscribe/wx/ExportPreviewWindow.h"

namespace qor::portscribe {

void WxExportPreview::ShowExportPreview(DescriptorSet& set, const ConfigText& symbolName, std::string_view baseName,
                                        ExportKind kind) {
    ExportOutput output = BuildExportText(set, kind, baseName, ExportSymbolName(symbolName), GetProgramVersionText());
    ExportPreviewWindow window(parent_, std::move(output), std::string(baseName), {save_, clipboard_});
    window.ShowModal();
}

} // namespace qor::portscribe

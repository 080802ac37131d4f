// Saving an export as a file the user chooses, and copying its text to the clipboard: the file
// dialog of each kind, the remembered folder ("FilePath") and the messages around both.
#pragma once
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/SettingsStore.h"
#include "portscribe/ExportText.h"

#include <string>
#include <string_view>

namespace qor::portscribe {

// The clipboard as the preview uses it: plain 8-bit text.
class ClipboardIf {
public:
    virtual ~ClipboardIf() = default;
    // True when the text was placed on the clipboard.
    virtual bool SetText(std::string_view text) = 0;
};

struct ExportSaveContext {
    FileChooserIf& chooser;
    PromptIf& prompt;
    SettingsStore& settings;
};

// The dialog the kind's "Save as File" shows, starting in the remembered folder.
FileChooserRequest ExportFileRequest(ExportKind kind, std::string_view baseName, const SettingsStore& settings);

// Asks for a file and writes the export into it (replacing it through a temporary file, so a
// failure leaves the old file as it was); the number of bytes written, 0 when the user
// cancelled or the file could not be written ("Unable to create File!" with the path).
size_t SaveExportFile(ExportSaveContext& context, const ExportOutput& output, std::string_view baseName);

// Puts the preview text on the clipboard and says whether that worked.
bool CopyExportToClipboard(ClipboardIf& clipboard, PromptIf& prompt, std::string_view text);

} // namespace qor::portscribe

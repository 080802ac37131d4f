/*
 * Builds the save dialog for an export kind, writes the chosen file and puts preview text on the
 * clipboard, reporting through the prompt. SaveExportFile passes the output's kind to
 * ExportFileRequest, which reads the remembered folder from the settings; once a file is chosen,
 * its folder is stored back for the next dialog. A cancelled dialog changes neither the settings
 * nor the disk.
 */
#include "portscribe/ExportSave.h"

#include "portscribe/RecentFiles.h"

#include "common/SequentialFiles.h"

namespace qor::portscribe {
namespace {

constexpr const char* FilePathValue = "FilePath";

} // namespace

FileChooserRequest ExportFileRequest(ExportKind kind, std::string_view baseName, const SettingsStore& settings) {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Save;
    request.confirmOverwrite = true;
    request.folder = settings.GetString(PortscribeSettingsSection, FilePathValue, "./");
    // SaveExportFile stores the folder without its final slash, so it is put back here: "/home/a"
    // becomes "/home/a/". For "/x.c" the stored part is empty, and an empty folder becomes "/",
    // the root again.
    if (request.folder.empty() || request.folder.back() != '/')
        request.folder += '/';
    request.fileName = DefaultExportFileName(baseName);
    const auto describe = [&](const char* title, const char* filter, const char* pattern, const char* extension) {
        request.title = title;
        request.filters = {{filter, pattern}, {"All Files", "*.*"}};
        request.defaultExtension = extension;
    };
    switch (kind) {
    case ExportKind::CArray:
        describe("Save to C-File...", "C-Files", "*.c", "c");
        break;
    case ExportKind::Binary:
        describe("Save to Binary File...", "Binary Files", "*.bin", "bin");
        break;
    case ExportKind::Equates:
        describe("Save to Assembler Include File...", "Assembler-Include Files", "*.inc", "inc");
        // The equates get a fixed name in place of the one derived from the configuration, so this
        // must come after the general assignment.
        request.fileName = "_usb_CoreDef.inc";
        break;
    case ExportKind::Object:
        describe("Save to Qorlan Object File...", "Object Files", "*.o", "o");
        break;
    case ExportKind::Assembler:
    case ExportKind::Block:
        describe("Save to C-Assembler File...", "C-Assembler Files", "*.s", "s");
        break;
    }
    return request;
}

size_t SaveExportFile(ExportSaveContext& context, const ExportOutput& output, std::string_view baseName) {
    const std::optional<std::string> chosen =
        context.chooser.ChooseFile(ExportFileRequest(output.kind, baseName, context.settings));
    if (!chosen)
        return 0;
    const size_t slash = chosen->rfind('/');
    // Stored before the write, so the folder is remembered even when the write then fails.
    context.settings.SetString(PortscribeSettingsSection, FilePathValue,
                               slash == std::string::npos ? "./" : chosen->substr(0, slash));
    // A view into output, not a copy; for the binary kind it may hold zero bytes.
    const std::string_view content = output.FileContent();
    if (!ReplaceFileContents(*chosen, content)) {
        context.prompt.MessageBox(*chosen, "Unable to create File!", PromptButtons::Ok, PromptIcon::Error);
        return 0;
    }
    return content.size();
}

bool CopyExportToClipboard(ClipboardIf& clipboard, PromptIf& prompt, std::string_view text) {
    if (clipboard.SetText(text)) {
        prompt.MessageBox("Descriptor successfully copied to Clipboard!", "Success!", PromptButtons::Ok,
                          PromptIcon::Information);
        return true;
    }
    prompt.MessageBox("Unable to copy Descriptor to Clipboard!", "Clipboard-Error!", PromptButtons::Ok,
                      PromptIcon::Error);
    return false;
}

} // namespace qor::portscribe

// The one way a file is opened in Qorlan, from the command line, a drop on the window, File
// Open or the recent lists: project files open the project, object files and libraries are
// offered to the project, a stand-alone assembler program (".src") becomes the assembler project,
// a missing file may be created empty, and everything else opens in a tab.
#pragma once
#include "platform/Prompt.h"
#include "shell/services/MainFrameServices.h"

#include <string>

namespace qor {

struct OpenDocumentContext {
    FrameProjectIf& frame;
    DocumentHostIf& documents;
    PromptIf& prompt;
    // Set when a stand-alone assembler project was opened, so that the recent-file list records it.
    bool& recentFileFlag;
};

// Returns the opened document, or 0 when the request became a project operation, was refused or
// failed.
DocumentId OpenDocumentFile(const std::string& path, OpenDocumentContext& context);

// What the user is told when a file cannot be shown: missing, unreadable, or not a regular file
// (a FIFO or a device is refused without waiting for it).
void ReportCannotOpen(PromptIf& prompt, const std::string& path);

// File Open's filter, and whether a chosen path goes to OpenDocumentFile: a path whose extension
// is exactly "dcp" opens nothing from this dialog.
extern const char* const FileOpenFilter;
bool FileOpenAccepts(const std::string& path);

} // namespace qor

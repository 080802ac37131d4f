// The engines' view of the open editor documents (platform/DocumentsIf.h) over the shell's
// documents: the build saves and reads them, the debugger makes them read-only and marks lines.
// Each operation acts on the document's first view.
#pragma once
#include "platform/DocumentsIf.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/editor/EditorControl.h"

namespace qor {

class ShellDocuments : public DocumentsIf {
public:
    explicit ShellDocuments(CQorMultiDocTemplate& documents) : documents_(documents) {}

    std::vector<OpenDocumentInfo> OpenDocuments() const override;
    bool OpenDocument(const std::string& path) override;
    std::string FindDocument(const std::string& path) const override;
    bool CloseDocument(const std::string& path) override;
    bool AutoSave(const std::string& path) override;
    bool IsModified(const std::string& path) const override;
    void SetReadOnly(const std::string& path, bool readOnly) override;
    // The lines without their line ends; an empty text is one empty line, as the editor counts.
    bool EditorLines(const std::string& path, std::vector<std::string>& lines) const override;

    void AddMarker(const std::string& path, int line, int key, int marker) override;
    void DeleteMarker(const std::string& path, int line, int marker) override;
    int FindMarkerLine(const std::string& path, int key, int marker) const override;

private:
    IEditorControl* EditorOf(const std::string& path) const;

    CQorMultiDocTemplate& documents_;
};

} // namespace qor

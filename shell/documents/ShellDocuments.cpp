/*
 * Serves path-based requests on open documents by looking the path up in the document template on
 * every call, so no document, view or editor pointer is kept between calls. Text and marker
 * operations go one step further, through EditorOf, to the document's editor. Apart from
 * OpenDocument, a path that is not open is an ordinary case: the call does nothing or returns a
 * neutral answer.
 */
#include "shell/documents/ShellDocuments.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "shell/documents/ScintillaView.h"

namespace qor {

std::vector<OpenDocumentInfo> ShellDocuments::OpenDocuments() const {
    std::vector<OpenDocumentInfo> open;
    for (const CQorDoc* document : documents_.Documents()) {
        OpenDocumentInfo info;
        info.path = document->Path();
        info.appListing = document->IsApplicationListing();
        const std::string extension = PathExtension(info.path);
        // The two flags exclude each other: an application listing named "app.LST" sets appListing
        // only, any other ".lst" or ".lis" file sets otherListing.
        info.otherListing = !info.appListing && (StrEqualNoCase(extension, "lst") || StrEqualNoCase(extension, "lis"));
        open.push_back(std::move(info));
    }
    return open;
}

bool ShellDocuments::OpenDocument(const std::string& path) {
    return !path.empty() && documents_.OpenDocumentFile(path) != nullptr;
}

std::string ShellDocuments::FindDocument(const std::string& path) const {
    const CQorDoc* document = documents_.FindDocument(path);
    return document ? document->Path() : std::string();
}

bool ShellDocuments::CloseDocument(const std::string& path) {
    CQorDoc* document = documents_.FindDocument(path);
    if (!document)
        return false;
    document->Close();
    return true;
}

bool ShellDocuments::AutoSave(const std::string& path) {
    CQorDoc* document = documents_.FindDocument(path);
    // A document that is not open has no edits to save and counts as success, so false comes only
    // from the document's own AutoSave.
    return !document || document->AutoSave();
}

bool ShellDocuments::IsModified(const std::string& path) const {
    const CQorDoc* document = documents_.FindDocument(path);
    return document && document->IsModified();
}

void ShellDocuments::SetReadOnly(const std::string& path, bool readOnly) {
    if (CQorDoc* document = documents_.FindDocument(path))
        document->SetReadOnly(readOnly);
}

IEditorControl* ShellDocuments::EditorOf(const std::string& path) const {
    const CQorDoc* document = documents_.FindDocument(path);
    CScintillamfcView* view = document ? document->GetFirstView() : nullptr;
    // Null means either no open document or one without a view, so callers must check it.
    return view ? &view->Editor() : nullptr;
}

bool ShellDocuments::EditorLines(const std::string& path, std::vector<std::string>& lines) const {
    IEditorControl* editor = EditorOf(path);
    if (!editor)
        return false;
    // Cleared only once an editor is found: on false the caller's vector keeps its contents.
    lines.clear();
    const int total = editor->GetLineTotal();
    for (int line = 0; line < total; ++line) {
        std::string text = editor->GetLine(line);
        // The last line has no newline to remove, and back() must not be called on an empty
        // string.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(std::move(text));
    }
    return true;
}

void ShellDocuments::AddMarker(const std::string& path, int line, int key, int marker) {
    if (IEditorControl* editor = EditorOf(path))
        editor->AddMarker(line, key, marker);
}

void ShellDocuments::DeleteMarker(const std::string& path, int line, int marker) {
    if (IEditorControl* editor = EditorOf(path))
        editor->DeleteMarker(line, marker);
}

int ShellDocuments::FindMarkerLine(const std::string& path, int key, int marker) const {
    IEditorControl* editor = EditorOf(path);
    return editor ? editor->FindMarkerLine(key, marker) : -1;
}

} // namespace qor

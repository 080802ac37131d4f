/*
 * Connects the build pane to the open documents and keeps at most one located line among them.
 * That line is remembered by its document's path, not by a pointer, so a document closed in the
 * meantime is simply not found when the marker is to be removed. ShowLocatedLine takes back the
 * old marker before it sets a new one in the active view. Annotations also reach their document by
 * path and are dropped when it is not open.
 */
#include "shell/buildpane/BuildPaneDocuments.h"

#include "shell/documents/QorDoc.h"
#include "shell/documents/ScintillaView.h"
#include "shell/editor/EditorControl.h"

namespace qor {

IEditorControl* BuildPaneDocuments::ActiveEditor() {
    CQorDoc* document = parts_.active();
    CScintillamfcView* view = document ? document->GetFirstView() : nullptr;
    return view ? &view->Editor() : nullptr;
}

void BuildPaneDocuments::ShowLocatedLine(int zeroBasedLine) {
    ForgetLocatedView();
    CQorDoc* document = parts_.active();
    IEditorControl* editor = ActiveEditor();
    if (!document || !editor)
        return;
    editor->SetSingleMarker(EditorMarker::LocatedLine, zeroBasedLine); // and centres it
    locatedPath_ = document->Path();
    locatedLine_ = zeroBasedLine;
}

// The view may have closed since; then there is nothing to take back.
void BuildPaneDocuments::ForgetLocatedView() {
    if (locatedPath_.empty())
        return;
    // The marker is removed from all views of the document, as the one that was marked may no
    // longer be its first.
    if (CQorDoc* document = parts_.documents.FindDocument(locatedPath_))
        for (CScintillamfcView* view : document->Views())
            view->Editor().MarkerDeleteAll(EditorMarker::LocatedLine);
    locatedPath_.clear();
    locatedLine_ = -1;
}

void BuildPaneDocuments::ForEachDocument(const std::function<void(const std::string& path)>& visit) {
    // Documents with an empty path are passed over, since the path is all that the visitor
    // receives.
    for (CQorDoc* document : parts_.documents.Documents())
        if (!document->Path().empty())
            visit(document->Path());
}

void BuildPaneDocuments::ResetAnnotations(const std::string& path) {
    if (CQorDoc* document = parts_.documents.FindDocument(path))
        document->ResetAnnotations();
}

void BuildPaneDocuments::AddAnnotation(const std::string& path, const std::string& text, char kind, int32_t line) {
    if (CQorDoc* document = parts_.documents.FindDocument(path))
        document->AddAnnotation(line, kind, text);
}

} // namespace qor

#include "shell/documents/DocumentVisitors.h"

#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/ScintillaView.h"

namespace qor {

void ForEachQorDoc(CQorMultiDocTemplate& documents, QorViewEnum& visitor) {
    CQorMultiDocTemplate::WalkGuard guard(documents);
    for (CQorDoc* document : documents.Documents()) {
        if (document->IsClosed())
            continue;
        if (visitor.VisitDocument(*document))
            break;
    }
}

bool CQorDoc::ForEachView(QorViewEnum& visitor) {
    // By index: a visitor may close this document, and its views leave the list then.
    for (size_t i = 0; i < views_.size() && !closed_; ++i)
        if (visitor.VisitView(*views_[i]))
            return true;
    return false;
}

void CQorDoc::UpdateViewsPath(const std::string& path) {
    ViewUpdatePath visitor(path);
    ForEachView(visitor);
}

void CQorDoc::ResetAnnotations() {
    QorDocViewResetAnno visitor;
    ForEachView(visitor);
}

void CQorDoc::AddAnnotation(int line, char kind, const std::string& text) {
    QorDocViewAddAnno visitor(line, kind, text);
    ForEachView(visitor);
}

bool ClearAllViewMarkerEnum::VisitView(CScintillamfcView& view) {
    view.Editor().MarkerDeleteAll(marker_);
    return false;
}

bool QorDocViewAddAnno::VisitView(CScintillamfcView& view) {
    if (line_ > 0)
        view.SetLineAnnotation(line_, kind_, text_);
    return false;
}

bool QorDocViewResetAnno::VisitView(CScintillamfcView& view) {
    view.ClearAnnotations();
    return false;
}

bool ViewUpdatePath::VisitView(CScintillamfcView& view) {
    view.UpdateLexerForPath(path_);
    return false;
}

bool QorLstEnum::VisitDocument(CQorDoc& document) {
    if (!document.IsAssemblerProjectListing() && !document.IsApplicationListing())
        return false;
    return document.ForEachView(*this);
}

} // namespace qor

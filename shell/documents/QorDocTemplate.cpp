/*
 * Opens source documents, owns them until they close and finds them again by path. A new document
 * joins the list before its view is made, so a failed view is undone by the same Discard that ends
 * a normal close. Discard parks a document closed during a walk in a second list, which the last
 * WalkGuard to end empties.
 */
#include "shell/documents/QorDocTemplate.h"

#include "common/Paths.h"
#include "shell/documents/OpenDocument.h"
#include "shell/documents/ScintillaView.h"

#include <algorithm>

namespace qor {

CQorMultiDocTemplate::CQorMultiDocTemplate(DocumentFrameIf& frame, DocumentWindowsIf& windows, PromptIf& prompt,
                                           SourceFilesIf& files)
    : frame_(frame), windows_(windows), prompt_(prompt), files_(files) {}

CQorMultiDocTemplate::~CQorMultiDocTemplate() {
    while (!documents_.empty())
        CloseDocument(*documents_.back());
}

CQorDoc* CQorMultiDocTemplate::OpenDocumentFile(const std::string& path) {
    if (CQorDoc* open = path.empty() ? nullptr : FindDocument(path)) {
        windows_.ActivateView(*open);
        return open;
    }
    auto created = std::make_unique<CQorDoc>(*this);
    CQorDoc& document = *created;
    // On failure the document is not in the list yet, so it needs no Discard: the local owner
    // destroys it on return.
    if (!document.OnOpenDocument(path)) {
        ReportCannotOpen(prompt_, path);
        return nullptr;
    }
    documents_.push_back(std::move(created));
    CScintillamfcView* view = windows_.CreateView(document);
    if (!view || !view->OnInitialUpdate()) {
        Discard(document);
        ReportCannotOpen(prompt_, path);
        return nullptr;
    }
    if (document.IsAssemblerProjectListing())
        assemblerListing_ = &document;
    return &document;
}

CQorDoc* CQorMultiDocTemplate::FindDocument(const std::string& path) const {
    for (const auto& document : documents_)
        if (!document->Path().empty() && (document->Path() == path || IsSameFile(document->Path(), path)))
            return document.get();
    return nullptr;
}

std::vector<CQorDoc*> CQorMultiDocTemplate::Documents() const {
    std::vector<CQorDoc*> open;
    for (const auto& document : documents_)
        open.push_back(document.get());
    return open;
}

void CQorMultiDocTemplate::CloseDocument(CQorDoc& document) {
    if (document.closed_)
        return;
    document.OnCloseDocument();
    Discard(document);
}

void CQorMultiDocTemplate::Discard(CQorDoc& document) {
    // Set before the views go: a CloseDocument call for this document made from there returns at
    // once.
    document.closed_ = true;
    windows_.DestroyViews(document);
    document.UnlinkRecent();
    if (assemblerListing_ == &document)
        assemblerListing_ = nullptr;
    auto it = std::find_if(documents_.begin(), documents_.end(),
                           [&document](const std::unique_ptr<CQorDoc>& d) { return d.get() == &document; });
    if (it == documents_.end())
        return;
    // Ownership leaves the list before the erase, which keeps the reference valid to the end. With
    // no walk running the document dies here on return.
    std::unique_ptr<CQorDoc> owned = std::move(*it);
    documents_.erase(it);
    if (walks_ > 0)
        closedDuringWalk_.push_back(std::move(owned));
}

CQorMultiDocTemplate::WalkGuard::WalkGuard(CQorMultiDocTemplate& owner) : owner_(owner) {
    ++owner_.walks_;
}

CQorMultiDocTemplate::WalkGuard::~WalkGuard() {
    // Walks may nest: with two guards the count falls 2, 1, 0, and only the last step destroys the
    // parked documents.
    if (--owner_.walks_ == 0)
        owner_.closedDuringWalk_.clear();
}

} // namespace qor

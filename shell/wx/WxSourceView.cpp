/*
 * Joins one document, its editor control and the view over them in a panel. The control is created
 * before the view that works on it. The document is always reached through the view, so once
 * Detach has dropped it the path reads empty, the kept time reads 0, and setting the time or
 * reloading does nothing.
 */
#include "shell/wx/WxSourceView.h"

#include <wx/sizer.h>

namespace qor {

namespace {
constexpr int EditorControlId = 10000;
} // namespace

WxSourceView::WxSourceView(wxWindow* parent, CQorDoc& document, CQorMultiDocTemplate& documents, ViewDialogsIf& dialogs)
    : wxPanel(parent), documents_(documents) {
    editor_.Create(this, EditorControlId);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor_.Control(), 1, wxEXPAND);
    SetSizer(sizer);
    view_ = std::make_unique<CScintillamfcView>(document, editor_, documents.Files(), documents.Prompt(), dialogs);
    editor_.Control()->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        // Skip passes the event on, so that the control still does its own focus handling after
        // this handler.
        event.Skip();
        MakeMostRecent();
    });
    editor_.Control()->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        event.Skip();
        MakeMostRecent();
    });
}

WxSourceView::~WxSourceView() {
    // Harmless after an earlier Detach, since resetting an empty pointer does nothing.
    Detach();
}

void WxSourceView::Detach() {
    view_.reset();
}

void WxSourceView::MakeMostRecent() {
    if (CQorDoc* document = Document())
        document->MakeMostRecent(documents_.Recent());
}

std::string WxSourceView::Path() const {
    CQorDoc* document = Document();
    return document ? document->Path() : std::string();
}

int64_t WxSourceView::KeptTime() const {
    CQorDoc* document = Document();
    return document ? document->FileTime() : 0;
}

void WxSourceView::SetKeptTime(int64_t time) {
    if (CQorDoc* document = Document())
        document->SetFileTime(time);
}

// A read-only document (a listing, a source under debugging) stays read-only after the reload.
bool WxSourceView::Reload() {
    CQorDoc* document = Document();
    if (!document)
        return false;
    const bool readOnly = editor_.GetReadOnly();
    // The control refuses text changes while read-only, so the flag is lifted for the reload and
    // put back even if loading fails.
    editor_.SetReadOnly(false);
    editor_.SetText("");
    const bool loaded = editor_.LoadFile(document->Path());
    editor_.SetReadOnly(readOnly);
    int64_t time = 0;
    // The kept time moves on only if the text was loaded and the file's time could be read;
    // otherwise the document keeps its old one.
    if (loaded && documents_.Files().ModifiedTime(document->Path(), time))
        document->SetFileTime(time);
    return loaded;
}

} // namespace qor

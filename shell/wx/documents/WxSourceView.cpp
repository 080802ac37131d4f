/*
 * Hosts one document's editor control in a panel and passes the control's focus, key, mouse and
 * menu events to a CQorView, which decides what they mean. The view exists from construction until
 * Detach; the handlers and accessors cope with its absence afterwards, since the window may
 * outlive it. A hold on the document order, kept in the shared context, spans all views: while it
 * lasts, typing does not move a document to the front of the recent list.
 */
#include "shell/wx/documents/WxSourceView.h"
#include "shell/wx/menus/WxPopupMenu.h"

#include <memory>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace qor {

namespace {
constexpr int EditorControlId = 10000;
} // namespace

WxSourceView::WxSourceView(wxWindow* parent, CQorDoc& document, CQorMultiDocTemplate& documents, ViewDialogsIf& dialogs,
                           SourceViewContext& context)
    : wxPanel(parent), context_(context) {
    // The control must exist before the view receives the editor, and the view before the events
    // are bound.
    editor_.Create(this, EditorControlId);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor_.Control(), 1, wxEXPAND);
    SetSizer(sizer);
    view_ = std::make_unique<CQorView>(document, editor_, documents.Files(), documents.Prompt(), dialogs, context);
    BindWindowEvents();
}

WxSourceView::~WxSourceView() {
    Detach();
}

// Also run by the destructor, so the view goes while the editor and its control still exist. A
// second call does nothing.
void WxSourceView::Detach() {
    view_.reset();
}

// Not a plain query: it also ends the hold once Ctrl is found up, so the first caller after the
// release clears it for all views.
bool DocumentOrderHeld(SourceViewContext& context) {
    if (context.documentOrderHold && !wxGetKeyState(WXK_CONTROL))
        context.documentOrderHold = false;
    return context.documentOrderHold;
}

// A Ctrl pressed in another view holds the order as well: the focus moves while it is down.
bool WxSourceView::CtrlHeld() const {
    return DocumentOrderHeld(context_) || wxGetKeyState(WXK_CONTROL);
}

void WxSourceView::BindWindowEvents() {
    wxWindow* control = editor_.Control();
    control->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (view_)
            view_->OnFocusGained(CtrlHeld());
    });
    control->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        event.Skip();
        // During a hold Ctrl is already part of a document switch and is not reported as a new
        // press.
        if (view_ && event.GetKeyCode() == WXK_CONTROL && !context_.documentOrderHold)
            view_->OnCtrlDown();
    });
    control->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        event.Skip();
        if (!view_)
            return;
        if (event.GetKeyCode() == WXK_CONTROL)
            view_->OnCtrlReleased();
        else if (!DocumentOrderHeld(context_))
            view_->Document().MakeMostRecent(context_.documents.Recent());
    });
    // A click that the view drops is not skipped: the control never sees it.
    control->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        if (view_ && !view_->AcceptsLeftButton(event.GetX()))
            return;
        event.Skip();
        // Runs after the control has handled the click itself. The view is tested again because
        // Detach may come in between.
        CallAfter([this] {
            if (view_)
                view_->OnLeftButtonDown();
        });
    });
    // The view's menu, 16 pixels right of the mouse; its commands take the frame's routing. A
    // menu asked for by the keyboard opens at the mouse as well.
    control->Bind(wxEVT_CONTEXT_MENU, [this, control](wxContextMenuEvent& event) {
        if (!view_)
            return;
        const wxPoint screen = event.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : event.GetPosition();
        const wxPoint at = control->ScreenToClient(screen);
        // An empty list means no menu here. PopupMenu returns only when the menu closes, so the
        // unique_ptr keeps it alive long enough and then deletes it.
        const std::vector<PopupItem> items = view_->ContextMenuAt(at.x, at.y);
        if (items.empty())
            return;
        std::unique_ptr<wxMenu> menu(BuildPopupMenu(items));
        control->PopupMenu(menu.get(), at.x + 16, at.y);
    });
    // The release gets the same test as the press, by its own x position.
    control->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        if (view_ && !view_->AcceptsLeftButton(event.GetX()))
            return;
        event.Skip();
    });
}

std::string WxSourceView::Path() const {
    CQorDoc* document = Document();
    return document ? document->Path() : std::string();
}

// Returns 0 when there is no document.
int64_t WxSourceView::KeptTime() const {
    CQorDoc* document = Document();
    return document ? document->FileTime() : 0;
}

void WxSourceView::SetKeptTime(int64_t time) {
    if (CQorDoc* document = Document())
        document->SetFileTime(time);
}

bool WxSourceView::IsModified() const {
    CQorDoc* document = Document();
    return document && document->IsModified();
}

// The kept time is renewed only after a successful load. If the file's time cannot be read, the
// old one stays and the result is still true.
bool WxSourceView::Reload() {
    CQorDoc* document = Document();
    if (!document)
        return false;
    const bool loaded = view_->OnUpdate();
    int64_t time = 0;
    if (loaded && context_.documents.Files().ModifiedTime(document->Path(), time))
        document->SetFileTime(time);
    return loaded;
}

} // namespace qor

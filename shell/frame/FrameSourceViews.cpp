// The editor's source views for the debugger panes; see FrameSourceViews.h.
#include "shell/frame/FrameSourceViews.h"

#include "shell/documents/QorDoc.h"
#include "shell/documents/QorView.h"
#include "shell/editor/EditorControl.h"

namespace qor {

// On false the caller's structure is left untouched, so its fields mean something only after true.
bool FrameSourceViews::GetActiveSourceView(ActiveSourceView& view) const {
    CQorView* active = Active();
    if (!active)
        return false;
    view.path = active->Document().Path();
    view.listing = active->IsListing();
    view.caretLine = active->Editor().GetCurrentLine();
    return true;
}

// Opening alone is not enough: the line methods below act on the active view, so success also
// requires that one exists afterwards.
bool FrameSourceViews::OpenDocumentFile(const std::string& path) {
    return open_ && open_(path) && Active() != nullptr;
}

void FrameSourceViews::ShowLocatedLine(int32_t line) {
    if (CQorView* view = Active())
        view->ShowLocatedLine(line);
}

void FrameSourceViews::SelectLine(int32_t line) {
    CQorView* view = Active();
    if (!view || line < 0)
        return;
    IEditorControl& editor = view->Editor();
    const int start = editor.PositionFromLine(line);
    // The selection leaves out a two-character line end. With a start of 100 and the next line at
    // 112 it covers 100 to 110. The last line has no successor, so 2 is added to its end to cancel
    // the later subtraction. The comparison with start keeps the end from falling before it.
    const int next =
        line + 1 < editor.GetLineTotal() ? editor.PositionFromLine(line + 1) : editor.LineEndPosition(line) + 2;
    editor.SetSelection(start, next - 2 > start ? next - 2 : start);
}

void FrameSourceViews::RefreshDebugMarkers() {
    if (CQorView* view = Active())
        view->RefreshDebugMarkers();
}

void FrameSourceViews::ShowLineCentered(int32_t line) {
    if (CQorView* view = Active())
        view->Editor().ShowLineCentered(line);
}

void FrameSourceViews::FocusActiveView() {
    if (CQorView* view = Active())
        view->Editor().SetFocus();
}

} // namespace qor

// The debugger views' side of a source view, forwarded to the view, its document and its editor.
#include "shell/documents/QorViewShellView.h"

#include "shell/documents/QorDoc.h"
#include "shell/documents/QorView.h"
#include "shell/editor/EditorControl.h"

namespace qor {

std::string QorViewShellView::DocumentPath() const {
    return view_.Document().Path();
}

bool QorViewShellView::IsListing() const {
    return view_.IsListing();
}

int32_t QorViewShellView::CaretLine() const {
    return view_.Editor().GetCurrentLine();
}

void QorViewShellView::ShowExecutionLine(int32_t line, int marker) {
    view_.ShowExecutionLine(line, marker);
}

} // namespace qor

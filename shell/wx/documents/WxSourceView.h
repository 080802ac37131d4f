// The window of one source document: a panel filled by the editor control, with the source view
// over it. The window passes on to the view what the control does not report: the focus, the
// Ctrl key (held, the recently-used order waits until it is released) and left clicks, which the
// view may have dropped. The view leaves its document at Detach, before the window itself is
// destroyed, so that the document can go at once while the toolkit destroys the window in its
// own time.
#pragma once
#include "shell/documents/MainFrameModifiedCheck.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/QorView.h"
#include "shell/wx/editor/WxEditorControl.h"

#include <memory>
#include <wx/panel.h>

namespace qor {

// Whether Ctrl holds the documents' recently-used order now. The hold ends with the Ctrl key's
// release in a view; a release that another window took (the Open dialog of Ctrl+O) would leave
// it set for good, every later document outside the order, so a hold without Ctrl down ends here.
bool DocumentOrderHeld(SourceViewContext& context);

class WxSourceView : public wxPanel, public WatchedDocumentIf {
public:
    WxSourceView(wxWindow* parent, CQorDoc& document, CQorMultiDocTemplate& documents, ViewDialogsIf& dialogs,
                 SourceViewContext& context);
    ~WxSourceView() override;

    // Null once detached.
    CQorView* View() const { return view_.get(); }
    CQorDoc* Document() const { return view_ ? &view_->Document() : nullptr; }
    WxEditorControl& Editor() { return editor_; }
    void Detach();

    std::string Path() const override;
    int64_t KeptTime() const override;
    void SetKeptTime(int64_t time) override;
    bool IsModified() const override;
    bool Reload() override;

private:
    void BindWindowEvents();
    bool CtrlHeld() const;

    SourceViewContext& context_;
    WxEditorControl editor_;
    std::unique_ptr<CQorView> view_;
};

} // namespace qor

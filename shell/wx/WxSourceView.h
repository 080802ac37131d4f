// The window of one source document: a panel filled by the editor control, with the generic
// editor view over it. Gaining the focus or releasing a key makes the document the most recent
// one. The view leaves its document at Detach, before the window itself is destroyed, so that
// the document can go at once while the toolkit destroys the window in its own time.
#pragma once
#include "shell/MainFrameModifiedCheck.h"
#include "shell/QorDocTemplate.h"
#include "shell/ScintillaView.h"
#include "shell/wx/WxEditorControl.h"

#include <memory>
#include <wx/panel.h>

namespace qor {

class WxSourceView : public wxPanel, public WatchedDocumentIf {
public:
    WxSourceView(wxWindow* parent, CQorDoc& document, CQorMultiDocTemplate& documents, ViewDialogsIf& dialogs);
    ~WxSourceView() override;

    // Null once detached.
    CScintillamfcView* View() const { return view_.get(); }
    CQorDoc* Document() const { return view_ ? &view_->Document() : nullptr; }
    WxEditorControl& Editor() { return editor_; }
    void Detach();

    std::string Path() const override;
    int64_t KeptTime() const override;
    void SetKeptTime(int64_t time) override;
    bool Reload() override;

private:
    void MakeMostRecent();

    CQorMultiDocTemplate& documents_;
    WxEditorControl editor_;
    std::unique_ptr<CScintillamfcView> view_;
};

} // namespace qor

// The document windows of the view tests: one frame in which each document's view fills the
// client area, the newest on top, and the frame's title follows the document's.
#pragma once
#include "shell/wx/documents/WxSourceView.h"

#include <map>
#include <wx/frame.h>

namespace qor::test {

class FrameViewWindows : public DocumentWindowsIf {
public:
    wxFrame* frame = nullptr;
    CQorMultiDocTemplate* documents = nullptr;
    ViewDialogsIf* dialogs = nullptr;
    SourceViewContext* context = nullptr;
    std::map<CQorDoc*, WxSourceView*> pages;

    CScintillamfcView* CreateView(CQorDoc& document) override {
        auto* page = new WxSourceView(frame, document, *documents, *dialogs, *context);
        page->SetSize(frame->GetClientSize());
        pages[&document] = page;
        return page->View();
    }
    void DestroyViews(CQorDoc& document) override {
        auto it = pages.find(&document);
        if (it == pages.end())
            return;
        it->second->Detach();
        it->second->Destroy();
        pages.erase(it);
    }
    void ActivateView(CQorDoc&) override {}
    void TitleChanged(CQorDoc& document) override { frame->SetTitle(document.Title()); }
};

} // namespace qor::test

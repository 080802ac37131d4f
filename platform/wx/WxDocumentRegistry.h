// The open documents as tabs of one wxAuiNotebook. Each tab is a view window with the command
// table of that view; the registry keeps the router's active view on the selected tab, so that
// menu commands reach the view the user sees. Closing a tab (by program or by its close button)
// takes its view out of the router before the window is destroyed.
#pragma once
#include "platform/CommandRouter.h"
#include "platform/Palette.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/aui/auibook.h>

namespace qor {

// Lives no longer than its parent window (as a member of the frame class it is destroyed before
// the frame's windows are).
class WxDocumentRegistry {
public:
    WxDocumentRegistry(wxWindow* parent, CommandRouter& router);
    ~WxDocumentRegistry();
    WxDocumentRegistry(const WxDocumentRegistry&) = delete;
    WxDocumentRegistry& operator=(const WxDocumentRegistry&) = delete;

    wxAuiNotebook* Notebook() const { return notebook_; }

    // Adds the view window (a child of Notebook()) as a new tab and selects it.
    void Open(wxWindow* page, CommandTarget* view, const std::string& title);
    // Removes and destroys the tab's window; false when the window is not a tab here.
    bool Close(wxWindow* page);
    void Activate(wxWindow* page);
    bool SetTitle(wxWindow* page, const std::string& title);

    size_t Count() const { return entries_.size(); }
    wxWindow* ActivePage() const;
    CommandTarget* ActiveView() const;
    // The tabs in their order on the notebook.
    std::vector<wxWindow*> Pages() const;

    void ApplyPalette(const Palette& palette);
    // Coloured tabs: each tab is drawn in a colour of its own, by its place on the notebook (the
    // colours repeat after eight tabs); off, every tab takes the palette's tab colours.
    void SetColouredTabs(bool on);
    // The colour the tab of `page` is drawn in while coloured tabs are on; nothing otherwise.
    std::optional<Rgb> TabColour(wxWindow* page) const;

    // Asked when the user clicks a tab's close button; false keeps the tab open.
    std::function<bool(wxWindow*)> canClose;

private:
    struct Entry {
        wxWindow* page;
        CommandTarget* view;
    };
    CommandTarget* ViewOf(wxWindow* page) const;
    void Forget(wxWindow* page);
    void SyncActiveView();
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnPageClose(wxAuiNotebookEvent& event);
    void OnPageClosed(wxAuiNotebookEvent& event);

    wxAuiNotebook* notebook_;
    CommandRouter& router_;
    std::vector<Entry> entries_;
    // Shared with the tab art, which the notebook may still paint with after the registry has gone.
    std::shared_ptr<bool> colouredTabs_ = std::make_shared<bool>(false);
};

} // namespace qor

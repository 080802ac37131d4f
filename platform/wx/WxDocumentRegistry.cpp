/*
 * Keeps the notebook's pages, the command view behind each page and the router's active view in
 * step. Opening, closing and activating pages, as well as the user's own clicks, end in
 * SyncActiveView, which derives the view from the selected page. A closing page is forgotten
 * before its window goes, so the router does not keep its view. Tab colours come from the page
 * index and a shared switch.
 */
#include "platform/wx/WxDocumentRegistry.h"

#include "platform/wx/WxColour.h"
#include "platform/wx/WxText.h"

#include <wx/aui/tabart.h>

namespace qor {

namespace {

// Soft colours that keep the tab texts readable and tell neighbouring tabs apart.
constexpr Rgb TabColours[] = {{148, 175, 230}, {250, 214, 120}, {186, 208, 150}, {238, 160, 160},
                              {190, 170, 226}, {150, 198, 186}, {246, 186, 136}, {216, 174, 196}};

// Wraps around after the last colour: index 9 of eight colours gives 9 % 8 = 1, the second one.
Rgb TabColourAt(size_t index) {
    return TabColours[index % std::size(TabColours)];
}

// Draws each tab in the colour of its place on the notebook while coloured tabs are on; the
// selected tab a little lighter. The notebook clones the art for each of its tab rows and may
// paint after the registry has gone, so the art shares only the on/off switch with it.
class ColouredTabArt : public wxAuiGenericTabArt {
public:
    explicit ColouredTabArt(std::shared_ptr<const bool> on) : on_(std::move(on)) {}

    // The copy shares the same switch, so turning coloured tabs on or off reaches every clone. The
    // caller owns the new object.
    wxAuiTabArt* Clone() override { return new ColouredTabArt(*this); }

    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& rect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override {
        // The window drawn on is a tab row whose parent is the notebook. Asking the notebook for
        // the index gives the page's place among all pages, also when the tabs are split over
        // several rows.
        auto* notebook = wnd ? dynamic_cast<wxAuiNotebook*>(wnd->GetParent()) : nullptr;
        int index = notebook && *on_ ? notebook->GetPageIndex(page.window) : wxNOT_FOUND;
        if (index == wxNOT_FOUND) {
            wxAuiGenericTabArt::DrawTab(dc, wnd, page, rect, closeButtonState, outTabRect, outButtonRect, xExtent);
            return;
        }
        // The colours belong to the whole art object, so the palette's pair is saved and put back
        // after this tab. Otherwise the next plain drawing would use this tab's colour.
        wxColour base = m_baseColour, active = m_activeColour;
        wxColour colour = ToWx(TabColourAt(static_cast<size_t>(index)));
        SetColour(colour);
        // 125 moves each channel a quarter of the way to white: a red of 148 becomes about 175.
        SetActiveColour(colour.ChangeLightness(125));
        wxAuiGenericTabArt::DrawTab(dc, wnd, page, rect, closeButtonState, outTabRect, outButtonRect, xExtent);
        SetColour(base);
        SetActiveColour(active);
    }

private:
    std::shared_ptr<const bool> on_;
};

} // namespace

WxDocumentRegistry::WxDocumentRegistry(wxWindow* parent, CommandRouter& router)
    : notebook_(new wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_CLOSE_ON_ALL_TABS)),
      router_(router) {
    notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &WxDocumentRegistry::OnPageChanged, this);
    notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &WxDocumentRegistry::OnPageClose, this);
    notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSED, &WxDocumentRegistry::OnPageClosed, this);
}

WxDocumentRegistry::~WxDocumentRegistry() {
    // The notebook itself belongs to its parent window; only our hold on the router ends here.
    for (const Entry& e : entries_)
        if (router_.ActiveView() == e.view)
            router_.SetActiveView(nullptr);
    // The notebook can live on after the registry, and a handler left bound would then be called
    // on a destroyed object. The notebook must still exist here.
    notebook_->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &WxDocumentRegistry::OnPageChanged, this);
    notebook_->Unbind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &WxDocumentRegistry::OnPageClose, this);
    notebook_->Unbind(wxEVT_AUINOTEBOOK_PAGE_CLOSED, &WxDocumentRegistry::OnPageClosed, this);
}

CommandTarget* WxDocumentRegistry::ViewOf(wxWindow* page) const {
    for (const Entry& e : entries_)
        if (e.page == page)
            return e.view;
    return nullptr;
}

void WxDocumentRegistry::Open(wxWindow* page, CommandTarget* view, const std::string& title) {
    // The entry comes first because adding a selected page can raise a page-changed event, whose
    // handler looks up the view by its page.
    entries_.push_back(Entry{page, view});
    notebook_->AddPage(page, ToWx(title), true);
    SyncActiveView();
}

// Withdraws the view from the router before dropping the entry. A page that is not registered
// changes nothing.
void WxDocumentRegistry::Forget(wxWindow* page) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->page == page) {
            if (router_.ActiveView() == it->view)
                router_.SetActiveView(nullptr);
            entries_.erase(it);
            // The erase has made the iterator invalid, so the loop must not go on.
            return;
        }
    }
}

// Closes without asking canClose, so a caller that needs consent must get it first. The page is
// forgotten before DeletePage destroys its window, and the router then takes the view of whichever
// page is selected next.
bool WxDocumentRegistry::Close(wxWindow* page) {
    int index = notebook_->GetPageIndex(page);
    if (index == wxNOT_FOUND)
        return false;
    Forget(page);
    notebook_->DeletePage(static_cast<size_t>(index));
    SyncActiveView();
    return true;
}

// An unknown page leaves the selection alone; the router is still brought into line with the
// current page.
void WxDocumentRegistry::Activate(wxWindow* page) {
    int index = notebook_->GetPageIndex(page);
    if (index != wxNOT_FOUND)
        notebook_->SetSelection(static_cast<size_t>(index));
    SyncActiveView();
}

bool WxDocumentRegistry::SetTitle(wxWindow* page, const std::string& title) {
    int index = notebook_->GetPageIndex(page);
    return index != wxNOT_FOUND && notebook_->SetPageText(static_cast<size_t>(index), ToWx(title));
}

wxWindow* WxDocumentRegistry::ActivePage() const {
    int index = notebook_->GetSelection();
    return index == wxNOT_FOUND ? nullptr : notebook_->GetPage(static_cast<size_t>(index));
}

// Null when no page is selected or the selected page has no view.
CommandTarget* WxDocumentRegistry::ActiveView() const {
    return ViewOf(ActivePage());
}

std::vector<wxWindow*> WxDocumentRegistry::Pages() const {
    std::vector<wxWindow*> pages;
    for (size_t i = 0; i < notebook_->GetPageCount(); ++i)
        pages.push_back(notebook_->GetPage(i));
    return pages;
}

void WxDocumentRegistry::ApplyPalette(const Palette& palette) {
    // Colours are set before the art is handed over, because the notebook clones it for its tab
    // rows and later changes would not reach the clones.
    auto* art = new ColouredTabArt(colouredTabs_);
    art->SetColour(ToWx(palette.tabInactive));
    art->SetActiveColour(ToWx(palette.tabActive));
    notebook_->SetArtProvider(art); // the notebook owns it
    notebook_->SetBackgroundColour(ToWx(palette.pane));
    notebook_->Refresh();
}

void WxDocumentRegistry::SetColouredTabs(bool on) {
    *colouredTabs_ = on;
    // The art reads the switch at each draw, so a repaint is enough and no new art is needed.
    notebook_->Refresh();
}

// Uses the same index and table as DrawTab, so the answer matches the painted tab. Moving a tab
// changes its colour.
std::optional<Rgb> WxDocumentRegistry::TabColour(wxWindow* page) const {
    int index = notebook_->GetPageIndex(page);
    if (!*colouredTabs_ || index == wxNOT_FOUND)
        return std::nullopt;
    return TabColourAt(static_cast<size_t>(index));
}

void WxDocumentRegistry::SyncActiveView() {
    router_.SetActiveView(ActiveView());
}

void WxDocumentRegistry::OnPageChanged(wxAuiNotebookEvent& event) {
    SyncActiveView();
    event.Skip();
}

// Runs while the page still exists and can be kept. An empty canClose lets every page close; a
// refusal vetoes the event and leaves entry and view untouched.
void WxDocumentRegistry::OnPageClose(wxAuiNotebookEvent& event) {
    wxWindow* page = notebook_->GetPage(static_cast<size_t>(event.GetSelection()));
    if (canClose && !canClose(page)) {
        event.Veto();
        return;
    }
    Forget(page);
    event.Skip();
}

void WxDocumentRegistry::OnPageClosed(wxAuiNotebookEvent& event) {
    // Only now has the notebook settled on its next page; with no page left, the router gets a
    // null view.
    SyncActiveView();
    event.Skip();
}

} // namespace qor

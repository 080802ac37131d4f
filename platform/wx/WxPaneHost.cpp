#include "platform/wx/WxPaneHost.h"

#include "platform/wx/WxColour.h"
#include "platform/wx/WxText.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <wx/aui/dockart.h>

namespace qor {

namespace {

// wx draws the caption buttons' bitmaps again at each colour it is given: the palette's nine
// colours drew them nine times, which cost the start as much as the status bar. The frame's own
// art takes the colours into the members its SetColour fills, and draws the bitmaps once.
class PaletteDockArt : public wxAuiDefaultDockArt {
public:
    void SetColours(const Palette& palette) {
        m_backgroundBrush.SetColour(ToWx(palette.frame));
        m_sashBrush.SetColour(ToWx(palette.frame));
        m_borderPen.SetColour(ToWx(palette.border));
        m_activeCaptionColour = ToWx(palette.caption);
        m_activeCaptionGradientColour = ToWx(palette.caption);
        m_activeCaptionTextColour = ToWx(palette.captionText);
        m_inactiveCaptionColour = ToWx(palette.tabInactive);
        m_inactiveCaptionGradientColour = ToWx(palette.tabInactive);
        m_inactiveCaptionTextColour = ToWx(palette.tabInactiveText);
        InitBitmaps();
    }
};

} // namespace

WxPaneHost::WxPaneHost(wxFrame* frame) {
    manager_.SetManagedWindow(frame);
    manager_.SetArtProvider(new PaletteDockArt); // the manager owns it
    // A dock made anew (its first pane shown again) takes its panes' best size, but wx caps it
    // at 30% of the frame: a pane the user had made taller came back small.
    manager_.SetDockSizeConstraint(0.75, 0.75);
}

WxPaneHost::~WxPaneHost() {
    manager_.UnInit();
}

void WxPaneHost::SetCentre(wxWindow* window) {
    manager_.AddPane(window, wxAuiPaneInfo().Name("centre").CentrePane().PaneBorder(false));
    manager_.Update();
}

bool WxPaneHost::AddPane(const std::string& name, wxWindow* window, const std::string& caption, PaneDock dock) {
    if (HasPane(name))
        return false;
    wxAuiPaneInfo info;
    // A window that asks for more (a dialog pane's 150 by 150) keeps that much.
    const wxSize least = window->GetMinSize();
    info.Name(ToWx(name))
        .Caption(ToWx(caption))
        .CloseButton(true)
        .MinSize(std::max(80, least.x), std::max(60, least.y))
        .BestSize(240, 160);
    switch (dock) {
    case PaneDock::Left:
        info.Left();
        break;
    case PaneDock::Right:
        info.Right();
        break;
    case PaneDock::Top:
        info.Top();
        break;
    case PaneDock::Bottom:
        info.Bottom();
        break;
    }
    manager_.AddPane(window, info);
    manager_.Update();
    return true;
}

bool WxPaneHost::HasPane(const std::string& name) const {
    return manager_.GetPane(ToWx(name)).IsOk();
}

wxWindow* WxPaneHost::PaneWindow(const std::string& name) const {
    wxAuiPaneInfo& info = manager_.GetPane(ToWx(name));
    return info.IsOk() ? info.window : nullptr;
}

// A dock that loses its last shown pane goes, and one made again takes its size from the panes'
// best sizes: a docked pane's best size follows the size the user gave it, so that it comes back
// (in this run or, through the saved layout, the next) as large as it was.
void WxPaneHost::KeepDockedSize(wxAuiPaneInfo& info) const {
    if (!info.IsShown() || !info.IsDocked() || !info.window)
        return;
    const wxSize size = info.window->GetSize();
    if (size.x > 0 && size.y > 0)
        info.BestSize(size);
}

bool WxPaneHost::Show(const std::string& name, bool show) {
    wxAuiPaneInfo& info = manager_.GetPane(ToWx(name));
    if (!info.IsOk())
        return false;
    if (!show)
        KeepDockedSize(info);
    else
        MakeIfPending(name);
    info.Show(show);
    manager_.Update();
    return true;
}

bool WxPaneHost::IsShown(const std::string& name) const {
    wxAuiPaneInfo& info = manager_.GetPane(ToWx(name));
    return info.IsOk() && info.IsShown();
}

bool WxPaneHost::Toggle(const std::string& name) {
    return Show(name, !IsShown(name));
}

void WxPaneHost::FitWidth(const std::string& name, int width) {
    wxAuiPaneInfo& info = manager_.GetPane(ToWx(name));
    if (!info.IsOk() || width <= 0)
        return;
    info.BestSize(std::max(width, info.best_size.x), info.best_size.y);
    if (!info.IsShown() || !info.IsDocked() || !info.window || info.window->GetSize().x >= width)
        return;
    // A dock keeps its size across layouts but never goes below its panes' least sizes.
    const wxSize least = info.min_size;
    info.MinSize(width, least.y);
    manager_.Update();
    manager_.GetPane(ToWx(name)).MinSize(least);
    manager_.Update();
}

void WxPaneHost::MakeOnFirstShow(const std::string& name, std::function<void()> make) {
    makeOnShow_[name] = std::move(make);
    if (IsShown(name))
        MakeIfPending(name);
}

// The maker leaves the list before it runs: what it makes may show the pane again.
void WxPaneHost::MakeIfPending(const std::string& name) {
    const auto pending = makeOnShow_.find(name);
    if (pending == makeOnShow_.end())
        return;
    const std::function<void()> make = std::move(pending->second);
    makeOnShow_.erase(pending);
    make();
}

bool WxPaneHost::IsFloating(const std::string& name) const {
    wxAuiPaneInfo& info = manager_.GetPane(ToWx(name));
    return info.IsOk() && info.IsFloating();
}

std::string WxPaneHost::SaveLayout() const {
    wxAuiPaneInfoArray& all = manager_.GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i)
        if (all.Item(i).dock_direction != wxAUI_DOCK_CENTER)
            KeepDockedSize(all.Item(i));
    return FromWx(manager_.SavePerspective());
}

bool WxPaneHost::LoadLayout(const std::string& layout) {
    if (!manager_.LoadPerspective(ToWx(layout), false))
        return false;
    std::vector<std::string> shown;
    for (const auto& [name, make] : makeOnShow_)
        if (IsShown(name))
            shown.push_back(name);
    for (const std::string& name : shown)
        MakeIfPending(name);
    manager_.Update();
    return true;
}

void WxPaneHost::ApplyPalette(const Palette& palette) {
    static_cast<PaletteDockArt*>(manager_.GetArtProvider())->SetColours(palette);
    wxAuiPaneInfoArray& all = manager_.GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i) {
        wxAuiPaneInfo& pane = all.Item(i);
        if (!pane.window || pane.dock_direction == wxAUI_DOCK_CENTER)
            continue;
        pane.window->SetBackgroundColour(ToWx(palette.pane));
        pane.window->SetForegroundColour(ToWx(palette.paneText));
        pane.window->Refresh();
    }
    if (wxWindow* frame = manager_.GetManagedWindow()) {
        frame->SetBackgroundColour(ToWx(palette.frame));
        frame->Refresh();
    }
    manager_.Update();
}

} // namespace qor

// The painted tab strip of tabbed dialogs: tabs on the dialog background, the current tab's
// text blue and centred in its own font, the others dark grey, bottom-aligned, in theirs. A click
// on a tab selects it and sends QOR_EVT_TAB_SELCHANGE (its int: the new selection); SetCurSel
// selects without an event, as a program's own change does. The strip shows no pages itself:
// its owner shows the page that belongs to the selection.
#pragma once
#include "platform/wx/WxDialogBackground.h"

#include <string>
#include <vector>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/imaglist.h>

namespace qor {

wxDECLARE_EVENT(QOR_EVT_TAB_SELCHANGE, wxCommandEvent);

class QorTabControl : public wxControl, public WxThemedWindow {
public:
    QorTabControl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    // Adds a tab at the end; `image` indexes the image list, -1 for none. Returns its index.
    int AddTab(const std::string& text, int image = -1);
    int GetItemCount() const { return int(tabs_.size()); }
    std::string GetItemText(int index) const;
    void DeleteAllItems();
    // -1 when no tab is selected.
    int GetCurSel() const { return selection_; }
    // Selects tab `index` without an event; false when there is no such tab.
    bool SetCurSel(int index);
    // The list stays owned by the caller and must outlive the strip.
    void SetImageList(wxImageList* images);

    // The selected tab's text in `selected`, the others' in `normal`; the strip measures its
    // tabs with the larger of the two.
    void SetTabFonts(const wxFont& selected, const wxFont& normal);
    // Both fonts from the strip's own font with these weights, italics and underlines.
    void SetTabFontStyles(wxFontWeight selectedWeight, bool selectedItalic, bool selectedUnderline,
                          wxFontWeight normalWeight, bool normalItalic, bool normalUnderline);
    void SetTabColours(const wxColour& selected, const wxColour& normal);
    const wxColour& SelectedTextColour() const { return selectedColour_; }
    const wxColour& NormalTextColour() const { return normalColour_; }

    // The rectangle of tab `index` in the strip's client coordinates (empty when none).
    wxRect ItemRect(int index) const;
    // The tab under `point`, or -1.
    int HitTest(const wxPoint& point) const;

    void RefreshDialogColours() override { Refresh(); }

protected:
    wxSize DoGetBestSize() const override;

private:
    struct Tab {
        std::string text;
        int image = -1;
    };

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void DrawItem(wxDC& dc, int index);
    int TabHeight() const;

    std::vector<Tab> tabs_;
    int selection_ = -1;
    wxImageList* images_ = nullptr;
    wxFont selectedFont_, normalFont_;
    wxColour selectedColour_{0, 0, 255};
    wxColour normalColour_{50, 50, 50};
};

} // namespace qor

// The debug bar's core combo (10301): one owner-drawn entry per Wyx core of the chip, each drawn
// from its core slot as "#63 (83Fh, NAME)" with a disc in the state's colour while a session
// runs. The entries hold no text of their own; filling the combo only sizes it
// (wyx::FillWyxCoreCombo).
#pragma once
#include "debug/wyx/WyxCoreCombo.h"

#include <functional>
#include <wx/odcombo.h>

namespace qor {

namespace wyx {
class WyxBreakpointStore;
}

class WyxCoreComboBox : public wxOwnerDrawnComboBox, public wyx::WyxCoreComboIf {
public:
    // `cores` answers the chip's Wyx core count, `runState` the bar's run state.
    WyxCoreComboBox(wxWindow* parent, int id, const wxPoint& place, const wxSize& size,
                    const wyx::WyxBreakpointStore& store, std::function<int()> cores, std::function<int()> runState);

    // The entry's text as drawn (also for the closed box: item -1 when nothing is selected).
    std::string ItemText(int item) const;
    // Draws an entry of the open list into a device context, as the list does.
    void PaintItem(wxDC& dc, const wxRect& rect, int item, bool selected) const;

    // WyxCoreComboIf.
    int EntryCount() const override { return static_cast<int>(GetCount()); }
    void ClearEntries() override { Clear(); }
    void AddEmptyEntry() override { Append(wxString()); }
    void SelectEntry(int index) override { SetSelection(index); }
    void RedrawEntries() override { Refresh(); }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;

private:
    const wyx::WyxBreakpointStore& store_;
    std::function<int()> cores_;
    std::function<int()> runState_;
};

} // namespace qor

// The Wyx debug bar's window: the controls of the Kyv, Wyx and synthesis pages created from the
// bar's layout rows at their dialog-unit places, shown, enabled, filled and coloured as the
// DebugBarModel says. Buttons run the model's commands; its poll runs on the frame's timers
// (a 100 ms wx timer). The core combo is sized to the chip's cores whenever the model refreshes
// it, and choosing a core selects it for the Wyx commands; the register fields' own editing
// belongs to the fields.
#pragma once
#include "debugviews/DebugBarModel.h"
#include "debugviews/DebugBarPlaces.h"
#include "debugviews/wx/QorDebugEdit.h"

#include <functional>
#include <map>
#include <wx/scrolwin.h>

namespace qor {

class CDebugWyx : public wxScrolledWindow, public DebugBarViewIf {
public:
    static constexpr int TemplateId = 105;
    static constexpr int KyvIpField = 10102;

    // Creates every control and becomes the model's view.
    CDebugWyx(wxWindow* parent, DebugBarModel& model);
    ~CDebugWyx() override;

    DebugBarModel& Model() { return model_; }
    wxWindow* Control(int id) const;

    // DebugBarViewIf.
    bool HasControl(int id) const override { return Control(id) != nullptr; }
    bool IsControlShown(int id) const override;
    void ShowControl(int id, bool shown) override;
    void EnableControl(int id, bool enabled) override;
    std::string ControlText(int id) const override;
    void SetControlText(int id, const std::string& text) override;
    void SetTextColour(int id, uint32_t colour) override;
    void SetCheck(int id, bool checked) override;
    int ControlItemCount(int id) const override;
    bool SetFieldValue(int id, uint64_t value, uint64_t partner, bool extended) override;
    void SetListEntries(int id, const std::vector<std::string>& entries) override;
    void SelectListEntry(int id, int entry) override;

    // The width that shows every control whole, with room for the vertical scroll bar; it grows
    // once the toolkit has drawn the entries, and then `wholeWidthChanged` runs.
    int WholeWidth() const;
    std::function<void()> wholeWidthChanged;

    // Leaving a register field: its text written to the target as the field's commit says.
    void CommitField(QorDebugEdit& field);
    // The core combo holds the cores of the model's chip.
    void FillCoreCombo();

private:
    void CreateControls();
    // Each control sized to what it shows in its own font, the others moved to make room; the
    // bar's whole area.
    wxSize PlaceControls();
    DebugBarPixels NeedOf(const DebugBarControl& row) const;
    void OnFirstIdleOnScreen(wxIdleEvent& event);
    // The register field of that layout row, or null for an edit that is none.
    wxWindow* CreateRegisterField(int id, const wxPoint& place, const wxSize& size, long style);
    // Kyv Reset, the halt and the Wyx load button: an icon and a tool tip.
    wxWindow* CreateIconButton(int id, const wxPoint& place, const wxSize& size);
    void OnUpdateWyxLoadIcon(wxUpdateUIEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCoreChosen(wxCommandEvent& event);
    void OnProgramChosen(wxCommandEvent& event);
    // The Kyv IP stays a plain edit; its text is committed as "address" or "bank:address".
    void OnIpFocusLost(wxFocusEvent& event);
    void OnFlag(wxCommandEvent& event);
    // Enter in a field commits it: the focus moves to the bar.
    void OnEnter(wxCommandEvent& event);

    DebugBarModel& model_;
    std::map<int, wxWindow*> controls_;
    bool wyxLoadShowsReload_ = false;
    bool ownsComboHook_ = false;
    // What the toolkit adds around an entry's text, once an entry has been drawn (0 before).
    int entryFrame_ = 0;
};

} // namespace qor

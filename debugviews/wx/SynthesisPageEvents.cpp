/*
 * Turns the events of the synthesis controls into calls on the page and keeps no state of its own.
 * Controls are looked up by id, and one that is absent or of another type is passed over. The
 * window must therefore have created its controls before the call, and a second call would bind
 * every handler twice. The handlers hold references to the page, which must stay alive as long as
 * they can fire.
 */
#include "debugviews/wx/SynthesisPageEvents.h"

#include "debugviews/SynthesisPage.h"
#include "debugviews/wx/CDebugWyx.h"
#include "debugviews/wx/CEditAlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace qor {
namespace {

using namespace SynthesisField;

// The synthesis edits that write the target when they lose the focus.
bool IsSynthesisEdit(int id) {
    // Mp lies inside the id range but is a button, so the first span stops before it; Next is
    // tested on its own.
    return (id >= Ma1HighFirst && id < Mp) || (id >= MxFirst && id <= Alg) || id == Next;
}

} // namespace

void BindSynthesisPage(CDebugWyx& window, SynthesisPage& page) {
    for (int id = Ma1HighFirst; id <= Next; ++id) {
        auto* edit = dynamic_cast<wxTextCtrl*>(window.Control(id));
        if (edit == nullptr || !IsSynthesisEdit(id))
            continue;
        // The id is captured by value because the loop variable is gone when the event comes. Skip
        // lets the native control finish its focus handling.
        edit->Bind(wxEVT_KILL_FOCUS, [&page, id](wxFocusEvent& event) {
            page.CommitSynthesisField(id);
            event.Skip();
        });
    }
    for (int id : {Idl, Jnd}) {
        if (auto* box = dynamic_cast<wxCheckBox*>(window.Control(id)))
            box->Bind(wxEVT_CHECKBOX,
                      [&page, id](wxCommandEvent& event) { page.CommitSynthesisCheck(id, event.IsChecked()); });
    }
    if (auto* combo = dynamic_cast<wxComboBox*>(window.Control(Slot))) {
        combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [&page, combo](wxCommandEvent&) {
            // Clear empties the combo's text as well as its list, so ReadSynthesisSlot runs after
            // the entries are back.
            combo->Clear();
            for (const std::string& entry : page.FillSlotCombo())
                combo->Append(entry);
            page.ReadSynthesisSlot();
        });
        combo->Bind(wxEVT_COMBOBOX,
                    [&page](wxCommandEvent& event) { page.OnSlotSelChange(event.GetString().ToStdString()); });
        combo->Bind(wxEVT_KILL_FOCUS, [&page](wxFocusEvent& event) {
            page.OnSlotKillFocus();
            event.Skip();
        });
    }
    if (auto* spin = dynamic_cast<wxSpinButton*>(window.Control(Spin))) {
        // The up arrow moves to the next slot (the control's negative delta).
        spin->Bind(wxEVT_SPIN_UP, [&page](wxSpinEvent&) { page.OnSlotSpin(-1); });
        spin->Bind(wxEVT_SPIN_DOWN, [&page](wxSpinEvent&) { page.OnSlotSpin(1); });
    }
    // Bound after the window's own button handler, these run first and end the event.
    auto button = [&window](int id, std::function<void()> action) {
        if (auto* control = dynamic_cast<wxButton*>(window.Control(id)))
            control->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
    };
    button(Refresh, [&page] { page.OnRefreshSynthesis(); });
    button(Lnk, [&page] { page.OnLinkSlot(); });
    button(Mp, [&page, &window] {
        // The target is asked for at each click, and without one the button does nothing. The
        // dialog is modal and works on that target until it is closed.
        if (TargetAccess* target = page.Target()) {
            CEditAlg dialog(*target, page.CurrentAlgorithm(), &window);
            dialog.ShowModal();
        }
    });
}

} // namespace qor

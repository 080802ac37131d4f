// Presses a dialog's button as a click does: the button's own handler runs, not a stand-in.
#pragma once
#include "platform/wx/QorDialog.h"

#include <wx/event.h>
#include <wx/window.h>

#include <cstdint>

namespace qor::test {

inline void Click(QorDialog& dialog, uint32_t id) {
    wxCommandEvent click(wxEVT_BUTTON, static_cast<int>(id));
    click.SetEventObject(dialog.Item(id));
    dialog.Item(id)->GetEventHandler()->ProcessEvent(click);
}

inline void Click(QorDialog* dialog, uint32_t id) {
    Click(*dialog, id);
}

} // namespace qor::test

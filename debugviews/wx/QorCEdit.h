// A colour edit control with its own context menu: text and background colours set as colour
// words (red in the low byte), and a menu whose items run actions from the control's item table.
// The menu starts with the clipboard items (Copy, Cut, Delete, Paste, Select All), each grayed
// when it has nothing to act on; derived controls add their own items after them.
#pragma once
#include "debugviews/RegisterField.h"

#include <cstdint>
#include <functional>
#include <vector>
#include <wx/menu.h>
#include <wx/textctrl.h>

namespace qor {

class QorCEdit : public wxTextCtrl {
public:
    // The first command id of the control's menu items.
    static constexpr int FirstMenuId = 0x7405;

    QorCEdit(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style);

    void SetBackgroundRef(uint32_t colour);
    uint32_t BackgroundRef() const { return background_; }

    // Builds the menu the control shows at a right click (without showing it).
    void BuildMenu(wxMenu& menu);
    // Runs the item of the last menu with that command id; false when the table has none.
    bool RunMenuCommand(int id);

protected:
    // The control's own items after the clipboard items; the base adds none.
    virtual void FillMenu(wxMenu& menu);
    void FillBaseMenu(wxMenu& menu);
    // Appends an item whose action runs with its value when it is chosen.
    void AddMenuItem(wxMenu& menu, const RegisterMenuItem& item, std::function<void(int value)> action);

private:
    struct Entry {
        int id;
        int value;
        std::function<void(int)> action;
    };
    void OnContextMenu(wxContextMenuEvent& event);

    std::vector<Entry> items_;
    int nextId_ = FirstMenuId;
    uint32_t background_ = 0xFFFFFF;
};

// wx colour of a colour word.
wxColour ColourOfRef(uint32_t colour);

} // namespace qor

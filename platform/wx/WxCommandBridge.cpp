/*
 * Carries menu, tool and key input from a frame to the router, and the router's command states
 * back to menu items and tools. The constructor binds the handlers on the frame and the destructor
 * takes them off again, so the frame must still exist at that moment. Claimed keys are caught in
 * the char hook; commands and update events arrive with wx ids, which FromWxId turns back into
 * command ids, 0 meaning none.
 */
#include "platform/wx/WxCommandBridge.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxText.h"

#include <wx/accel.h>

#include <wx/menu.h>
#include <wx/toolbar.h>

namespace qor {

WxCommandBridge::WxCommandBridge(wxFrame* frame, CommandRouter& router) : frame_(frame), router_(router) {
    frame_->Bind(wxEVT_MENU, &WxCommandBridge::OnCommand, this, FirstId, LastId);
    frame_->Bind(wxEVT_TOOL, &WxCommandBridge::OnCommand, this, FirstId, LastId);
    frame_->Bind(wxEVT_UPDATE_UI, &WxCommandBridge::OnUpdate, this, FirstId, LastId);
    frame_->Bind(wxEVT_CHAR_HOOK, &WxCommandBridge::OnCharHook, this);
}

WxCommandBridge::~WxCommandBridge() {
    frame_->Unbind(wxEVT_MENU, &WxCommandBridge::OnCommand, this, FirstId, LastId);
    frame_->Unbind(wxEVT_TOOL, &WxCommandBridge::OnCommand, this, FirstId, LastId);
    frame_->Unbind(wxEVT_UPDATE_UI, &WxCommandBridge::OnUpdate, this, FirstId, LastId);
    frame_->Unbind(wxEVT_CHAR_HOOK, &WxCommandBridge::OnCharHook, this);
}

void WxCommandBridge::ClaimKeys(const std::vector<AcceleratorKey>& keys, std::vector<std::string>& refused) {
    for (const AcceleratorKey& key : keys) {
        wxAcceleratorEntry entry;
        if (!entry.FromString(ToWx(key.key))) {
            refused.push_back(key.key);
            continue;
        }
        // Accelerator flags and key-event modifiers are separate enumerations; translating here
        // lets OnCharHook compare with a plain equality.
        int modifiers = 0;
        if (entry.GetFlags() & wxACCEL_CTRL)
            modifiers |= wxMOD_CONTROL;
        if (entry.GetFlags() & wxACCEL_ALT)
            modifiers |= wxMOD_ALT;
        if (entry.GetFlags() & wxACCEL_SHIFT)
            modifiers |= wxMOD_SHIFT;
        claimed_.push_back(ClaimedKey{entry.GetKeyCode(), modifiers, key.id});
    }
}

void WxCommandBridge::OnCharHook(wxKeyEvent& event) {
    // The three modifiers must match exactly: Ctrl+Shift+A does not run a claimed Ctrl+A. Others,
    // such as Meta, are masked off and ignored.
    int modifiers = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT);
    for (const ClaimedKey& key : claimed_) {
        if (key.keyCode == event.GetKeyCode() && key.modifiers == modifiers) {
            // The result is ignored and the event is not skipped, so a disabled command still uses
            // up its key. The first claim of a key wins.
            router_.Execute(key.id);
            return;
        }
    }
    event.Skip();
}

void WxCommandBridge::OnCommand(wxCommandEvent& event) {
    CommandId id = FromWxId(event.GetId());
    // For example, wx id 24576 reaches the router as command 32768.
    if (id == 0 || !router_.Execute(id))
        event.Skip();
}

// wx refuses (with an assertion) to check a menu item or tool that is not checkable, so the
// checked state is passed on only to those that are.
bool WxCommandBridge::IsCheckable(int id) const {
    if (wxMenuBar* bar = frame_->GetMenuBar())
        if (wxMenuItem* item = bar->FindItem(id))
            return item->IsCheckable();
    if (wxToolBar* tools = frame_->GetToolBar())
        if (wxToolBarToolBase* tool = tools->FindById(id))
            return tool->CanBeToggled();
    return false;
}

// Update events of menus and tool bars only: controls inside panes send them too and keep
// their own state.
void WxCommandBridge::OnUpdate(wxUpdateUIEvent& event) {
    wxObject* source = event.GetEventObject();
    if (!dynamic_cast<wxMenu*>(source) && !dynamic_cast<wxToolBar*>(source)) {
        event.Skip();
        return;
    }
    CommandId id = FromWxId(event.GetId());
    if (id == 0) {
        event.Skip();
        return;
    }
    CommandState state = router_.QueryState(id);
    event.Enable(state.enabled);
    if (IsCheckable(event.GetId()))
        event.Check(state.check != 0);
    // A tool's label stays as it is; only menu items take the router's text.
    if (state.text && dynamic_cast<wxMenu*>(source))
        event.SetText(ToWx(*state.text));
}

} // namespace qor

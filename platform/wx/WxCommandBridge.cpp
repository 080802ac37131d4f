#include "platform/wx/WxCommandBridge.h"

#include "platform/wx/WxCommandIds.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

namespace qor {

WxCommandBridge::WxCommandBridge(wxFrame* frame, CommandRouter& router) : frame_(frame), router_(router) {
  frame_->Bind(wxEVT_MENU, &WxCommandBridge::OnCommand, this, FirstId, LastId);
  frame_->Bind(wxEVT_TOOL, &WxCommandBridge::OnCommand, this, FirstId, LastId);
  frame_->Bind(wxEVT_UPDATE_UI, &WxCommandBridge::OnUpdate, this, FirstId, LastId);
}

WxCommandBridge::~WxCommandBridge() {
  frame_->Unbind(wxEVT_MENU, &WxCommandBridge::OnCommand, this, FirstId, LastId);
  frame_->Unbind(wxEVT_TOOL, &WxCommandBridge::OnCommand, this, FirstId, LastId);
  frame_->Unbind(wxEVT_UPDATE_UI, &WxCommandBridge::OnUpdate, this, FirstId, LastId);
}

void WxCommandBridge::OnCommand(wxCommandEvent& event) {
  CommandId id = FromWxId(event.GetId());
  if (id == 0 || !router_.Execute(id)) event.Skip();
}

// wx refuses (with an assertion) to check a menu item or tool that is not checkable, so the
// checked state is passed on only to those that are.
bool WxCommandBridge::IsCheckable(int id) const {
  if (wxMenuBar* bar = frame_->GetMenuBar())
    if (wxMenuItem* item = bar->FindItem(id)) return item->IsCheckable();
  if (wxToolBar* tools = frame_->GetToolBar())
    if (wxToolBarToolBase* tool = tools->FindById(id)) return tool->CanBeToggled();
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
  if (IsCheckable(event.GetId())) event.Check(state.check != 0);
}

} // namespace qor

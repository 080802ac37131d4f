// Connects a frame's menu, tool-bar and accelerator commands to the CommandRouter: every
// command event with an id in the routed range goes to the router, and every update event
// takes its enabled and checked state from it. Events the router does not handle go on to wx.
#pragma once
#include "platform/CommandRouter.h"

#include <wx/frame.h>

namespace qor {

class WxCommandBridge {
public:
  // The wx ids of routed commands (see WxCommandIds.h): menus and tools are created with
  // ToWxId(command id).
  static constexpr int FirstId = 1;
  static constexpr int LastId = 32766;

  WxCommandBridge(wxFrame* frame, CommandRouter& router);
  ~WxCommandBridge();
  WxCommandBridge(const WxCommandBridge&) = delete;
  WxCommandBridge& operator=(const WxCommandBridge&) = delete;

private:
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  bool IsCheckable(int id) const;

  wxFrame* frame_;
  CommandRouter& router_;
};

} // namespace qor

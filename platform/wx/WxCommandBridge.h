// Connects a frame's menu, tool-bar and accelerator commands to the CommandRouter: every
// command event with an id in the routed range goes to the router, and every update event
// takes its enabled and checked state from it. Events the router does not handle go on to wx.
#pragma once
#include "platform/CommandRouter.h"
#include "platform/MenuTable.h"

#include <string>
#include <vector>
#include <wx/frame.h>

namespace qor {

// Lives no longer than the frame it is bound to.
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

    // Keys that go to their commands before the control with the focus sees them, where GTK or
    // a native control would take them for itself (Ctrl+A selects all in a text field). Such a
    // key is always consumed; its command runs when enabled. Keys that cannot be read are
    // appended to `refused`.
    void ClaimKeys(const std::vector<AcceleratorKey>& keys, std::vector<std::string>& refused);

private:
    struct ClaimedKey {
        int keyCode;
        int modifiers;
        CommandId id;
    };
    void OnCharHook(wxKeyEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdate(wxUpdateUIEvent& event);
    bool IsCheckable(int id) const;

    wxFrame* frame_;
    CommandRouter& router_;
    std::vector<ClaimedKey> claimed_;
};

} // namespace qor

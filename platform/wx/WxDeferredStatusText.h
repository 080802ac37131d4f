// One field of a frame's status bar whose text may be asked for from inside a paint. GTK's
// status bar draws itself at once when its text changes (wxStatusBar::SetStatusText calls
// Update()), and a draw started while another window's paint is open breaks that paint (the
// editor reports its caret line from inside its own paint). So the text is set after the event
// in hand has been handled, and only when it differs from what the field shows.
#pragma once
#include <memory>
#include <string>
#include <wx/frame.h>

namespace qor {

class WxDeferredStatusText {
public:
    WxDeferredStatusText(wxFrame* frame, int field);
    ~WxDeferredStatusText();
    WxDeferredStatusText(const WxDeferredStatusText&) = delete;
    WxDeferredStatusText& operator=(const WxDeferredStatusText&) = delete;

    void Set(const std::string& text);

private:
    // Shared with the call waiting on the frame, which outlives this object when the frame's
    // parts are taken down before the frame itself.
    struct State {
        std::string wanted;
        bool pending = false;
        bool alive = true;
    };
    wxFrame* frame_;
    int field_;
    std::shared_ptr<State> state_;
};

} // namespace qor

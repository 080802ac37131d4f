/*
 * Holds a status text back until the frame runs its queued call. At most one call waits at a time
 * and it reads the latest wanted text: Set("a") and then Set("b") while it waits show only "b".
 */
#include "platform/wx/WxDeferredStatusText.h"

#include "platform/wx/WxText.h"

#include <wx/statusbr.h>

namespace qor {

WxDeferredStatusText::WxDeferredStatusText(wxFrame* frame, int field)
    : frame_(frame), field_(field), state_(std::make_shared<State>()) {}

WxDeferredStatusText::~WxDeferredStatusText() {
    state_->alive = false;
}

void WxDeferredStatusText::Set(const std::string& text) {
    State& state = *state_;
    state.wanted = text;
    if (state.pending)
        return;
    wxStatusBar* bar = frame_->GetStatusBar();
    if (!bar || FromWx(bar->GetStatusText(field_)) == text)
        return;
    state.pending = true;
    // A call queued on the frame goes with the frame; the state tells whether its owner went first.
    frame_->CallAfter([frame = frame_, field = field_, shared = state_] {
        shared->pending = false;
        if (!shared->alive)
            return;
        // The bar is looked up again, since it may have been removed or have fewer fields by now.
        wxStatusBar* shown = frame->GetStatusBar();
        if (shown && field < shown->GetFieldsCount() && FromWx(shown->GetStatusText(field)) != shared->wanted)
            shown->SetStatusText(ToWx(shared->wanted), field);
    });
}

} // namespace qor

/*
 * Puts prompts on the screen through wx and carries the user's answers back as Prompt values.
 * Status text goes to the frame's status bar and progress to an optional gauge, whose positions
 * count from the lower bound last given to SetProgressRange, so the range comes first. ESC is
 * noticed in two ways: CancelRequested samples the key and remembers it in cancelRequested_, while
 * CheckUserAbort pumps waiting events and reports just what arrived during that call.
 */
#include "platform/wx/WxPrompt.h"

#include "platform/wx/WxText.h"

#include <memory>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace qor {

namespace {

long StyleOf(PromptButtons buttons, PromptIcon icon) {
    long style = 0;
    switch (buttons) {
    case PromptButtons::Ok:
        style = wxOK;
        break;
    case PromptButtons::OkCancel:
        style = wxOK | wxCANCEL;
        break;
    case PromptButtons::YesNo:
        style = wxYES_NO;
        break;
    case PromptButtons::YesNoDefaultNo:
        style = wxYES_NO | wxNO_DEFAULT;
        break;
    case PromptButtons::YesNoCancel:
        style = wxYES_NO | wxCANCEL;
        break;
    case PromptButtons::RetryCancel:
        // wx has no style for a Retry button, so OK stands in: MessageBox relabels it and turns
        // wxID_OK back into PromptRetry.
        style = wxOK | wxCANCEL;
        break;
    }
    switch (icon) {
    case PromptIcon::None:
        style |= wxICON_NONE;
        break;
    case PromptIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    case PromptIcon::Warning:
        style |= wxICON_WARNING;
        break;
    case PromptIcon::Error:
        style |= wxICON_ERROR;
        break;
    case PromptIcon::Question:
        style |= wxICON_QUESTION;
        break;
    }
    return style;
}

// Takes every input of the user while an outside program runs and notes whether ESC was among
// it; paint and size events pass.
class AbortKeyFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT)
            return Event_Skip;
        const wxEventType type = event.GetEventType();
        // Either event counts, because a char hook event taken here may never be followed by its
        // key down.
        if ((type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK) &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            escapePressed_ = true;
        return Event_Processed;
    }
    bool EscapePressed() const { return escapePressed_; }

private:
    bool escapePressed_ = false;
};

} // namespace

int WxPrompt::MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon) {
    wxMessageDialog dialog(frame_, ToWx(text), ToWx(caption), StyleOf(buttons, icon));
    if (buttons == PromptButtons::RetryCancel)
        dialog.SetOKCancelLabels("&Retry", wxID_CANCEL);
    switch (dialog.ShowModal()) {
    case wxID_OK:
        return buttons == PromptButtons::RetryCancel ? PromptRetry : PromptOk;
    case wxID_YES:
        return PromptYes;
    case wxID_NO:
        return PromptNo;
    case wxID_CANCEL:
        return PromptCancel;
    default:
        return DismissAnswer(buttons);
    }
}

void WxPrompt::SetStatusText(std::string_view text) {
    if (frame_->GetStatusBar())
        frame_->SetStatusText(ToWx(text), statusField_);
}

void WxPrompt::SetProgressRange(int lower, int upper) {
    progressLower_ = lower;
    // The gauge starts at zero, so the lower bound is taken off: 100 to 250 gives a range of 150.
    // An empty or reversed range becomes 1.
    if (progress_)
        progress_->SetRange(upper > lower ? upper - lower : 1);
}

void WxPrompt::SetProgressPosition(int position) {
    if (!progress_)
        return;
    int value = position - progressLower_;
    // Positions outside the range stop at its ends: with 100 to 250, position 175 shows 75, 90
    // shows 0 and 300 shows 150.
    progress_->SetValue(value < 0 ? 0 : (value > progress_->GetRange() ? progress_->GetRange() : value));
}

bool WxPrompt::CancelRequested() {
    // Once seen, ESC stays noted after the key is released, until ClearCancel.
    if (wxGetKeyState(WXK_ESCAPE))
        cancelRequested_ = true;
    return cancelRequested_;
}

bool WxPrompt::CheckUserAbort() {
    if (!wxTheApp)
        return false;
    AbortKeyFilter filter;
    // wx keeps a pointer to this local filter, so it must be removed before the function returns.
    wxEvtHandler::AddFilter(&filter);
    // User input has to be among the yielded categories, or the filter would not see ESC; the UI
    // category lets windows repaint meanwhile.
    const long categories = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(categories);
    } else {
        // Before the main loop runs (start-up, tests) a loop of our own does the yield.
        std::unique_ptr<wxEventLoopBase> temporary(wxTheApp->GetTraits()->CreateEventLoop());
        temporary->YieldFor(categories);
    }
    wxEvtHandler::RemoveFilter(&filter);
    return filter.EscapePressed();
}

void WxPrompt::Beep() {
    wxBell();
}

} // namespace qor

// The prompt of the GUI: message boxes as wx message dialogs over the main window, status text
// and progress in the frame's status bar, cancel on ESC or on a Stop command.
#pragma once
#include "platform/Prompt.h"

#include <wx/frame.h>
#include <wx/gauge.h>

namespace qor {

class WxPrompt : public PromptIf {
public:
    // `statusField` is the status-bar field of the texts; `progress` may be null.
    WxPrompt(wxFrame* frame, int statusField = 0, wxGauge* progress = nullptr)
        : frame_(frame), statusField_(statusField), progress_(progress) {}

    int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon) override;
    void SetStatusText(std::string_view text) override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressPosition(int position) override;
    bool CancelRequested() override;
    bool CheckUserAbort() override;
    void Beep() override;

    // A Stop command sets this; the next operation that starts clears it.
    void RequestCancel() { cancelRequested_ = true; }
    void ClearCancel() { cancelRequested_ = false; }

private:
    wxFrame* frame_;
    int statusField_;
    wxGauge* progress_;
    int progressLower_ = 0;
    bool cancelRequested_ = false;
};

} // namespace qor

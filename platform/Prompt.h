// What the engines and models ask of the user interface while they work: message boxes and
// questions, the status-bar text, a progress bar, a cancel poll (the user pressed ESC or a Stop
// command), the ESC poll of a running outside program and the warning beep. The GUI
// implements it with wx (platform/wx/WxPrompt.h); tests use ScriptedPrompt
// (tests/platform/support/).
#pragma once
#include <string_view>

namespace qor {

// YesNoDefaultNo: Yes and No with No as the default button (Enter answers No), for questions
// whose Yes redoes slow or lasting work.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoDefaultNo };
enum class PromptIcon { None, Information, Warning, Error, Question };

// The answers keep the numbers the programs have always used (IDOK 1, IDCANCEL 2, ...).
enum PromptAnswer : int {
    PromptOk = 1,
    PromptCancel = 2,
    PromptRetry = 4,
    PromptYes = 6,
    PromptNo = 7,
};

class PromptIf {
public:
    virtual ~PromptIf() = default;
    virtual int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon) = 0;
    virtual void SetStatusText(std::string_view text) = 0;
    virtual void SetProgressRange(int lower, int upper) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // Polled by long operations; true once the user has asked to stop.
    virtual bool CancelRequested() = 0;
    // Polled while an outside program runs on the user-interface thread: lets the windows
    // repaint, discards every other input of the user meanwhile, and answers true once for each
    // ESC pressed since the last poll (unlike CancelRequested, which stays set).
    virtual bool CheckUserAbort() = 0;
    virtual void Beep() = 0;
};

// The answer a box gives when it is closed without a choice: Cancel where there is one, else No,
// else OK.
int DismissAnswer(PromptButtons buttons);

// An error box with OK alone.
void ShowError(PromptIf& prompt, std::string_view text, std::string_view caption);

} // namespace qor

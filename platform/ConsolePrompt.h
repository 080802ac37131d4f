// The prompt of the headless programs: nobody is there to answer, so every box is written to
// standard error as "[box] text -> answer" and answered as if it were closed without a choice
// (the safe answer), or Yes wherever a box offers it when the user said so in advance, and OK
// to an OK/Cancel box when the program's questions allow it; status and progress texts are
// dropped and nothing is ever cancelled.
#pragma once
#include "platform/Prompt.h"

#include <ostream>

namespace qor {

class ConsolePrompt : public PromptIf {
public:
    // `answerOk` only for a program none of whose OK/Cancel questions asks to do something that
    // cannot be undone.
    explicit ConsolePrompt(std::ostream& out, bool answerYes = false, bool answerOk = false)
        : out_(out), answerYes_(answerYes), answerOk_(answerOk) {}

    int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon) override;
    void SetStatusText(std::string_view) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPosition(int) override {}
    bool CancelRequested() override { return false; }
    bool CheckUserAbort() override { return false; }
    void Beep() override {}

private:
    std::ostream& out_;
    bool answerYes_;
    bool answerOk_;
};

} // namespace qor

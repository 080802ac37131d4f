/*
 * Plays back queued answers, cancels and ESC presses in the order given, and dismisses a message
 * box when no answer is left, so that a test never waits for a user.
 */
#include "tests/platform/support/ScriptedPrompt.h"

namespace qor {

int ScriptedPrompt::MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons,
                               PromptIcon icon) {
    int answer;
    if (answers_.empty()) {
        answer = DismissAnswer(buttons);
        ++unscripted_;
    } else {
        answer = answers_.front();
        answers_.pop_front();
    }
    shown_.push_back(Shown{std::string(text), std::string(caption), buttons, icon, answer});
    return answer;
}

bool ScriptedPrompt::CancelRequested() {
    if (cancelAfter_ < 0)
        return false;
    if (cancelAfter_ == 0)
        return true;
    --cancelAfter_;
    return false;
}

bool ScriptedPrompt::CheckUserAbort() {
    ++abortPolls_;
    if (escapes_.empty())
        return false;
    // Only the front count runs down, so counts of 2 and 3 give true on polls 3 and 7.
    if (escapes_.front() > 0) {
        --escapes_.front();
        return false;
    }
    escapes_.pop_front();
    return true;
}

} // namespace qor

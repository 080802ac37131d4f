/*
 * Answers message boxes without a user and logs each with its answer. The dismiss answer for the
 * button set is the starting point, and the two flags given at construction can replace it.
 */
#include "platform/ConsolePrompt.h"

namespace qor {

namespace {

const char* AnswerName(int answer) {
    switch (answer) {
    case PromptOk:
        return "OK";
    case PromptCancel:
        return "Cancel";
    case PromptRetry:
        return "Retry";
    case PromptYes:
        return "Yes";
    case PromptNo:
        return "No";
    default:
        return "?";
    }
}

} // namespace

int ConsolePrompt::MessageBox(std::string_view text, std::string_view, PromptButtons buttons, PromptIcon) {
    const bool offersYes = buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoDefaultNo ||
                           buttons == PromptButtons::YesNoCancel;
    int answer = DismissAnswer(buttons);
    // This also turns a YesNoDefaultNo box to Yes; OK-only and retry boxes keep the dismiss
    // answer.
    if (answerYes_ && offersYes)
        answer = PromptYes;
    else if (answerOk_ && buttons == PromptButtons::OkCancel)
        answer = PromptOk;
    out_ << "[box] " << text << " -> " << AnswerName(answer) << "\n";
    out_.flush();
    return answer;
}

} // namespace qor

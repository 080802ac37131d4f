/*
 * Picks the answer for a box closed without a choice, and shows error boxes through the prompt's
 * MessageBox.
 */
#include "platform/Prompt.h"

namespace qor {

void ShowError(PromptIf& prompt, std::string_view text, std::string_view caption) {
    prompt.MessageBox(text, caption, PromptButtons::Ok, PromptIcon::Error);
}

int DismissAnswer(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptOk;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return PromptNo;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::RetryCancel:
        return PromptCancel;
    }
    // Reached just by a value outside the enumeration.
    return PromptCancel;
}

} // namespace qor

#include "platform/Prompt.h"

namespace qor {

int DismissAnswer(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptOk;
    case PromptButtons::YesNo:
        return PromptNo;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::RetryCancel:
        return PromptCancel;
    }
    return PromptCancel;
}

} // namespace qor

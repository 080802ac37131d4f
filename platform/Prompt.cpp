#include "platform/Prompt.h"

namespace qor {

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
    return PromptCancel;
}

} // namespace qor

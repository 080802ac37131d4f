// The buttons of a flash message box as the platform's prompt takes them.
#pragma once
#include "platform/Prompt.h"
#include "programmer/FlashDriverIf.h"

namespace qor {

inline PromptButtons FlashBoxButtons(unsigned flags) {
    switch (flags & FlashBox::ButtonMask) {
    case FlashBox::OkCancel:
        return PromptButtons::OkCancel;
    case FlashBox::YesNo:
        return PromptButtons::YesNo;
    default:
        return PromptButtons::Ok;
    }
}

} // namespace qor

/*
 * Picks the answer from the button bits of the flags alone, ignoring text and caption; a button
 * set not listed counts as plain OK.
 */
#include "programmer/ComSelectIf.h"

#include "platform/Prompt.h"

namespace qor {

int ComSelectIf::ShowMessage(std::string_view, std::string_view, unsigned flags) {
    switch (flags & FlashBox::ButtonMask) {
    case FlashBox::YesNo:
        return DismissAnswer(PromptButtons::YesNo);
    case FlashBox::OkCancel:
        return DismissAnswer(PromptButtons::OkCancel);
    default:
        return DismissAnswer(PromptButtons::Ok);
    }
}

} // namespace qor

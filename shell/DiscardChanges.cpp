/*
 * Asks about modified documents one by one and stops at the first refusal. It closes nothing
 * itself, so a Yes given earlier has no effect when false comes back.
 */
#include "shell/DiscardChanges.h"

namespace qor {

bool MayDiscardChanges(std::span<const ClosingDocument> documents, PromptIf& prompt) {
    for (const ClosingDocument& document : documents) {
        if (!document.modified)
            continue;
        int answer = prompt.MessageBox(document.title + " has been modified.\nDiscard the changes?", "Qorlan",
                                       PromptButtons::YesNo, PromptIcon::Warning);
        if (answer != PromptYes)
            return false;
    }
    return true;
}

} // namespace qor

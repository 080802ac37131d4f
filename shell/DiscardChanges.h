// Closing documents that hold changes. Until a document can be saved, closing one with changes
// (File Close, the tab's close button, Exit) asks first, so typed text is never dropped without
// the user's word.
#pragma once
#include "platform/Prompt.h"

#include <span>
#include <string>

namespace qor {

struct ClosingDocument {
    std::string title;
    bool modified = false;
};

// Asks about each modified document in turn: Yes discards its changes, No (or a box closed
// without an answer) keeps it open and ends the questions. True when every document may close.
bool MayDiscardChanges(std::span<const ClosingDocument> documents, PromptIf& prompt);

} // namespace qor

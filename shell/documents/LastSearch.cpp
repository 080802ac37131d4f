// Find Next and Find Previous over the last search; see LastSearch.h.
#include "shell/documents/LastSearch.h"

#include "platform/Prompt.h"
#include "shell/documents/EditorTextHelpers.h"
#include "shell/editor/EditorControl.h"

namespace qor {

void LastSearch::FindNext(IEditorControl* editor, bool reverse, PromptIf& prompt) {
    if (!editor || kind == 0)
        return;
    const bool direction = reverse ? !backwards : backwards;
    editor->SetSearchFlags(flags);
    if (wrapPending) {
        wrapPending = false;
        // Only a repeat of the failed direction starts over; a turn searches on from the caret.
        if (direction == lastBackwards)
            editor->GotoPosition(direction ? EditorTextEnd(*editor) : 0);
    }
    lastBackwards = direction;
    if (kind == 1 && (direction ? editor->FindBackward(text) : editor->FindForward(text)))
        return;
    wrapPending = true;
    prompt.Beep();
}

} // namespace qor

// The find and replace dialogs' logic; see FindReplaceController.h.
#include "shell/documents/FindReplaceController.h"

#include "platform/Prompt.h"
#include "shell/documents/EditorTextHelpers.h"
#include "shell/editor/EditorControl.h"

namespace qor {

std::vector<std::string> HistoryTexts(const LruList& history) {
    std::vector<std::string> texts;
    for (const LruEntry& entry : history)
        texts.push_back(entry.text);
    return texts;
}

// Without an editor the field gets nothing, which the caller can tell apart from a text because
// the optional is empty. A selection of "count" is returned, while "count\n" is refused for its
// line end.
std::optional<std::string> SelectionForSearchField(IEditorControl* editor) {
    if (!editor)
        return std::nullopt;
    std::string selected = editor->GetSelectedText();
    if (selected.empty() || selected.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    return selected;
}

void DocFindController::Next(const Form& form) {
    IEditorControl* editor = parts_.activeEditor ? parts_.activeEditor() : nullptr;
    if (!editor)
        return;
    const unsigned flags =
        (form.wholeWord ? EditorSearch::WholeWord : 0u) | (form.matchCase ? EditorSearch::MatchCase : 0u);
    // The flags reach the editor before the check for an empty text, so the boxes take effect
    // there even when nothing is searched and the last search stays as it was.
    editor->SetSearchFlags(flags);
    if (form.text.empty())
        return;
    LastSearch& last = parts_.lastSearch;
    last.kind = 1;
    last.text = form.text;
    last.backwards = form.backward;
    last.flags = flags;
    parts_.findHistory.Touch(form.text);
    // The false searches in the direction just stored. wrapPending is not reset above, so pressing
    // Next again after a miss in the same direction starts over from the other end of the text.
    last.FindNext(editor, false, parts_.prompt);
}

DocReplaceController::Buttons DocReplaceController::ButtonsFor(bool inSelection) {
    return {!inSelection, true, !inSelection};
}

unsigned DocReplaceController::SearchFlags(const Form& form) {
    // The bits are ORed together, so the boxes combine freely, and no box ticked gives 0.
    return (form.wholeWord ? EditorSearch::WholeWord : 0u) | (form.matchCase ? EditorSearch::MatchCase : 0u) |
           (form.regularExpression ? EditorSearch::RegularExpression : 0u);
}

void DocReplaceController::Search(const Form& form, bool backward) {
    IEditorControl* editor = Editor();
    if (!editor || form.text.empty())
        return;
    parts_.findHistory.Touch(form.text);
    editor->SetSearchFlags(SearchFlags(form));
    // Unlike DocFindController::Next, this leaves the frame's last search alone, so F3 still
    // repeats the earlier find. A miss only beeps and sets up no wrap.
    if (!(backward ? editor->FindBackward(form.text) : editor->FindForward(form.text)))
        parts_.prompt.Beep();
}

void DocReplaceController::NextMatch(const Form& form) {
    // Inside a selection only Replace All works: a search would leave the selection.
    if (!form.inSelection)
        Search(form, false);
}

void DocReplaceController::PreviousMatch(const Form& form) {
    Search(form, true);
}

void DocReplaceController::Replace(const Form& form) {
    IEditorControl* editor = Editor();
    if (!editor)
        return;
    editor->SetSearchFlags(SearchFlags(form));
    const int start = editor->GetSelectionStart();
    const int end = editor->GetSelectionEnd();
    // Whatever is selected is replaced; it is not compared with the search text. With nothing
    // selected the call is just a search for the next match.
    if (end > start) {
        // The text's end is measured before and after, so their difference is the change in length
        // whatever the replacement turned into. Replacing positions 7 to 10 by five characters in
        // a text ending at 100 gives 10 + 102 - 100 = 12, just behind the insertion.
        const int before = EditorTextEnd(*editor);
        editor->ReplaceSelection(form.replacement);
        parts_.replaceHistory.Touch(form.replacement);
        // The search goes on after what was put in, so that a replacement holding the search
        // text is not found again.
        editor->GotoPosition(end + EditorTextEnd(*editor) - before);
    }
    // With the selection box ticked this does nothing, so Replace then stops after its one
    // replacement.
    NextMatch(form);
}

int DocReplaceController::ReplaceAll(const Form& form) {
    IEditorControl* editor = Editor();
    if (!editor || form.text.empty())
        return 0;
    editor->SetSearchFlags(SearchFlags(form));
    const int count = editor->ReplaceAll(form.text, form.replacement, form.inSelection);
    // Both histories take their texts even when the count is 0; only an empty search text returns
    // before them.
    parts_.findHistory.Touch(form.text);
    parts_.replaceHistory.Touch(form.replacement);
    return count;
}

} // namespace qor

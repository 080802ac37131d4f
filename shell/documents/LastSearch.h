// The main frame's record of the last find: what Find Next (F3) and Find Previous (Shift+F3)
// search for again, in which direction, with which flags, and whether the last try failed, so
// that the next try in the same direction starts over from the other end of the text.
#pragma once
#include <string>

namespace qor {

class IEditorControl;
class PromptIf;

struct LastSearch {
    // 0 nothing searched yet, 1 a text search of the editor.
    int kind = 0;
    std::string text;
    bool backwards = false;
    unsigned flags = 0; // EditorSearch bits
    bool wrapPending = false;
    // The direction of the last search, backwards or not.
    bool lastBackwards = false;

    // Searches again in the stored direction, or against it when `reverse`; without an editor or
    // a search nothing happens. A failed search beeps and makes the next one wrap.
    void FindNext(IEditorControl* editor, bool reverse, PromptIf& prompt);
};

} // namespace qor

#include "shell/documents/EditorTextHelpers.h"

#include "shell/documents/ScintillaView.h"
#include "shell/editor/EditorControl.h"

#include <algorithm>
#include <cstring>

namespace qor {

int EditorLineFromPosition(CScintillamfcView& view, int position) {
    IEditorControl& editor = view.Editor();
    return position >= 0 ? editor.LineFromPosition(position) : editor.GetCurrentLine();
}

void EditorGetSelection(CScintillamfcView& view, int& start, int& end) {
    start = view.Editor().GetSelectionStart();
    end = view.Editor().GetSelectionEnd();
}

void EditorSetSelection(CScintillamfcView& view, int anchor, int caret) {
    if (anchor == caret)
        view.Editor().GotoPosition(caret);
    else
        view.Editor().SetSelection(anchor, caret);
}

size_t EditorGetLineBuffer(CScintillamfcView& view, int line, char* buffer, size_t size) {
    if (size == 0)
        return 0;
    const std::string text = view.Editor().GetLine(line);
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

std::string EditorGetLine(CScintillamfcView& view, int line) {
    return view.Editor().GetLine(line);
}

int EditorTextEnd(IEditorControl& editor) {
    const int lines = editor.GetLineTotal();
    return lines > 0 ? editor.LineEndPosition(lines - 1) : 0;
}

} // namespace qor

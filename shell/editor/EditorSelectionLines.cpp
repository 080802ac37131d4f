/*
 * Answers line questions by translating between the control's positions and line numbers counted
 * from 0; it keeps no copy of the text, so each call reflects the editor's current state.
 */
#include "shell/editor/EditorSelectionLines.h"

#include "shell/editor/EditorControl.h"

#include <algorithm>

namespace qor {

int EditorSelectionLines::LineCount() const {
    return editor_.GetLineTotal();
}

std::string EditorSelectionLines::LineText(int line) const {
    std::string text;
    // A line out of range and a failed read both give an empty string, which callers cannot tell
    // from a blank line.
    if (line < 0 || line >= LineCount() ||
        !editor_.GetTextRange(text, editor_.PositionFromLine(line), editor_.LineEndPosition(line)))
        return {};
    return text;
}

int EditorSelectionLines::SelectionStartLine() const {
    return editor_.LineFromPosition(editor_.GetSelectionStart());
}

int EditorSelectionLines::SelectionEndLine() const {
    return editor_.LineFromPosition(editor_.GetSelectionEnd());
}

int EditorSelectionLines::SelectionLength() const {
    return editor_.GetSelectionEnd() - editor_.GetSelectionStart();
}

void EditorSelectionLines::SelectLines(int first, int last, bool toLineEnd) {
    const int lines = LineCount();
    if (lines <= 0)
        return;
    const int anchor = editor_.PositionFromLine(std::clamp(first, 0, lines - 1));
    int caret = 0;
    if (last >= lines)
        caret = editor_.LineEndPosition(lines - 1);
    else
        caret = toLineEnd ? editor_.LineEndPosition(last) : editor_.PositionFromLine(last);
    editor_.SetSelection(anchor, caret);
}

} // namespace qor

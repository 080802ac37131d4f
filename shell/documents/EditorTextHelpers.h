// Small reads and moves on a view's editor for code outside the editor (the debugger and the
// build panes ask for the caret line, the selection, a line's text).
#pragma once
#include <cstddef>
#include <string>

namespace qor {

class CScintillamfcView;
class IEditorControl;

// The line of a position; the caret's line for a negative position.
int EditorLineFromPosition(CScintillamfcView& view, int position);
void EditorGetSelection(CScintillamfcView& view, int& start, int& end);
// Equal anchor and caret only move the caret.
void EditorSetSelection(CScintillamfcView& view, int anchor, int caret);
// Copies the line with its line end into the buffer and terminates it; a line that does not fit
// is cut to size - 1 characters. Returns the number of characters copied (0 for a size of 0).
size_t EditorGetLineBuffer(CScintillamfcView& view, int line, char* buffer, size_t size);
// The line's text with its line end.
std::string EditorGetLine(CScintillamfcView& view, int line);

// The position after the last character of the text.
int EditorTextEnd(IEditorControl& editor);

} // namespace qor

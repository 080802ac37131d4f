// Selecting a trace statement's source line; see TraceSourceLine.h.
#include "shell/buildpane/TraceSourceLine.h"

#include "shell/editor/EditorControl.h"

namespace qor {

void SelectWholeSourceLine(IEditorControl& editor, int32_t line) {
    if (line < 0 || line >= editor.GetLineTotal())
        return;
    editor.GotoLine(line + 1);
    editor.SetSelection(editor.PositionFromLine(line), editor.LineEndPosition(line));
}

} // namespace qor

// The editor control as the image importer's re-import reads it: the lines of the text, the
// lines the selection covers, and the narrowed selection that a later paste replaces.
#pragma once
#include "tools/images/EditorLines.h"

namespace qor {

class IEditorControl;

class EditorSelectionLines : public tools::EditorLines {
public:
    explicit EditorSelectionLines(IEditorControl& editor) : editor_(editor) {}

    int LineCount() const override;
    std::string LineText(int line) const override;
    int SelectionStartLine() const override;
    int SelectionEndLine() const override;
    int SelectionLength() const override;
    void SelectLines(int first, int last, bool toLineEnd) override;

private:
    IEditorControl& editor_;
};

} // namespace qor

// The source lines the re-import reads and the selection it narrows: the editor control in the
// program, a list of lines in tests. Lines are 0-based and given without their line end.
#pragma once
#include <string>

namespace qor::tools {

class EditorLines {
public:
    virtual ~EditorLines() = default;
    virtual int LineCount() const = 0;
    // Empty for a line that does not exist.
    virtual std::string LineText(int line) const = 0;
    virtual int SelectionStartLine() const = 0;
    virtual int SelectionEndLine() const = 0;
    // Characters selected.
    virtual int SelectionLength() const = 0;
    // Selects from the start of `first` to the end of `last` (toLineEnd) or to the start of
    // `last`; a `last` beyond the text selects to the end of the text.
    virtual void SelectLines(int first, int last, bool toLineEnd) = 0;
};

} // namespace qor::tools

// The editor as the re-import sees it, over a list of lines: a selection given by lines, and the
// selection the re-import narrows to, kept for the test to read.
#pragma once
#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "tools/images/EditorLines.h"

namespace qor::test {

class LineVectorEditor : public tools::EditorLines {
public:
    // `text` split at LF; a last empty piece (after a final LF) is kept as the empty last line.
    explicit LineVectorEditor(const std::string& text) {
        size_t begin = 0;
        for (;;) {
            const size_t end = text.find('\n', begin);
            lines.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
            if (end == std::string::npos)
                break;
            begin = end + 1;
        }
        for (std::string& line : lines)
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        Select(0, static_cast<int>(lines.size()) - 1);
    }

    void Select(int first, int last, int length = 1000) {
        startLine = first;
        endLine = last;
        selectionLength = length;
    }

    int LineCount() const override { return static_cast<int>(lines.size()); }
    std::string LineText(int line) const override {
        return line >= 0 && line < LineCount() ? lines[static_cast<size_t>(line)] : std::string();
    }
    int SelectionStartLine() const override { return startLine; }
    int SelectionEndLine() const override { return endLine; }
    int SelectionLength() const override { return selectionLength; }
    void SelectLines(int first, int last, bool toLineEnd) override {
        selectedFirst = first;
        selectedLast = last;
        selectedToLineEnd = toLineEnd;
    }

    // The text a paste of `replacement` over the narrowed selection leaves.
    std::string Replace(const std::string& replacement) const {
        std::string out;
        for (int i = 0; i < selectedFirst; ++i)
            out += lines[static_cast<size_t>(i)] + "\n";
        out += replacement;
        int next = selectedToLineEnd ? selectedLast + 1 : selectedLast;
        if (selectedToLineEnd && next < LineCount())
            out += "\n";
        for (int i = next; i < LineCount(); ++i)
            out += lines[static_cast<size_t>(i)] + (i + 1 < LineCount() ? "\n" : "");
        return out;
    }

    std::vector<std::string> lines;
    int startLine = 0;
    int endLine = 0;
    int selectionLength = 0;
    int selectedFirst = -1;
    int selectedLast = -1;
    bool selectedToLineEnd = false;
};

} // namespace qor::test

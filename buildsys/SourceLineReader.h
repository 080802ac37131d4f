// The lines of a source as the user sees them: from its open editor when there is one (the text
// may not be saved yet), else from the file. Editor lines lose their trailing blanks and control
// characters; lines read from the file keep them.
#pragma once
#include "platform/DocumentsIf.h"

#include <string>
#include <vector>

namespace qor {

// The lines of the file a stored path names (which may use '\\' or another case than the file
// on disk); false when there is no such file or it cannot be read.
bool ReadSourceFileLines(const std::string& path, std::vector<std::string>& lines);

class SourceLineReader {
public:
    explicit SourceLineReader(const DocumentsIf& documents) : documents_(documents) {}

    // Starts again at line 0; false when the file is neither open nor readable.
    bool Open(const std::string& path);
    // Forgets the lines and starts again at line 0.
    void Reset();
    // The line, or empty beyond the end. Editor lines lose trailing blanks and control
    // characters.
    std::string GetLine(size_t index) const;
    size_t LineCount() const { return lines_.size(); }
    // The line at the read position, which then advances; false after the last line.
    bool NextLine(std::string& text);

private:
    const DocumentsIf& documents_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

} // namespace qor

// Source lines from the editor or the file.
#include "buildsys/SourceLineReader.h"

#include "common/LineListFiles.h"
#include "common/Paths.h"

namespace qor {

bool ReadSourceFileLines(const std::string& path, std::vector<std::string>& lines) {
    // An empty result means that no file matches the stored path, and reading is then not tried.
    const std::string file = ResolveExistingPath(path);
    return !file.empty() && ReadTextFileLines(file, lines);
}

bool SourceLineReader::Open(const std::string& path) {
    lines_.clear();
    next_ = 0;
    if (documents_.EditorLines(path, lines_)) {
        for (std::string& line : lines_) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
            // end of a UTF-8 letter would be cut off as a control character.
            while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ')
                line.pop_back();
        }
        return true;
    }
    return ReadSourceFileLines(path, lines_);
}

// Independent of the read position, so it can be mixed with NextLine.
std::string SourceLineReader::GetLine(size_t index) const {
    return index < lines_.size() ? lines_[index] : std::string();
}

void SourceLineReader::Reset() {
    lines_.clear();
    next_ = 0;
}

bool SourceLineReader::NextLine(std::string& text) {
    if (next_ >= lines_.size())
        return false;
    text = lines_[next_++];
    return true;
}

} // namespace qor

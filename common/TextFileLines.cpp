// Loading a file and indexing its lines in place.
#include "common/TextFileLines.h"

#include "common/SequentialFiles.h"

namespace qor {

void TextFileLines::Clear() {
    lines_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    size_ = 0;
}

bool TextFileLines::ReadWholeFile(const std::string& path) {
    Clear();
    SequentialReadFile file;
    bool complete = file.Open(path);
    if (!complete && file.Length() == 0)
        return false;
    buffer_ = file.TakeBuffer();
    size_ = buffer_.size();
    lines_.reserve(1024);
    LineScanner scanner(buffer_);
    std::string_view line;
    bool ended = true; // an empty file is one empty line
    while (scanner.Next(line, ended)) {
        lines_.push_back(line);
        if (ended)
            buffer_[static_cast<size_t>(line.data() - buffer_.data()) + line.size()] = '\0';
    }
    // A file that ends with a line end has an empty last line.
    if (ended)
        lines_.emplace_back(buffer_.data() + buffer_.size(), 0);
    return complete;
}

} // namespace qor

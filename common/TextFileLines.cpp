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
    if (!complete && file.Length() == 0) return false;
    buffer_ = file.TakeBuffer();
    size_ = buffer_.size();
    lines_.reserve(1024);
    size_t pos = 0;
    for (;;) {
        size_t next = 0;
        size_t end = FindLineEnd(buffer_, pos, next);
        lines_.emplace_back(buffer_.data() + pos, end - pos);
        if (end == buffer_.size()) break;
        buffer_[end] = '\0';
        pos = next;
    }
    return complete;
}

} // namespace qor

// Growing and filling the line array of a source text.
#include "common/AsmSourcefile.h"

#include "common/SequentialFiles.h"

#include <functional>

namespace qor {

void AsmSourcefile::Reserve(size_t count) {
    if (count <= capacity_)
        return;
    size_t grown = capacity_ * 2;
    while (grown < count)
        grown = (grown ? grown : 256) * 2;
    capacity_ = grown;
    lines_.reserve(capacity_);
}

void AsmSourcefile::SetCount(size_t count) {
    Reserve(count);
    lines_.resize(count);
}

AsmSourceLine& AsmSourcefile::AddLine(std::string_view text) {
    // The text may lie in a line of this array: take it before the array can move.
    AsmSourceLine line(text);
    Reserve(lines_.size() + 1);
    return lines_.emplace_back(std::move(line));
}

AsmSourceLine& AsmSourcefile::AddLineCopy(const AsmSourceLine& line) {
    // A line of this array is copied before the array can move; any other line is copied once,
    // into its place.
    const std::less<const AsmSourceLine*> before;
    const bool own = !lines_.empty() && !before(&line, lines_.data()) && before(&line, lines_.data() + lines_.size());
    if (own) {
        AsmSourceLine copy(line);
        Reserve(lines_.size() + 1);
        return lines_.emplace_back(std::move(copy));
    }
    Reserve(lines_.size() + 1);
    return lines_.emplace_back(line);
}

AsmSourceLine& AsmSourcefile::SetLineText(size_t index, std::string_view text) {
    std::string copy(text); // the text may be this line's own
    if (index >= lines_.size())
        SetCount(index + 1);
    AsmSourceLine& line = lines_[index];
    line.Reset();
    line.text = std::move(copy);
    return line;
}

void AsmSourcefile::SetFromStringArray(const std::vector<std::string>& texts) {
    RemoveAll();
    Reserve(texts.size());
    for (const std::string& text : texts)
        lines_.emplace_back(text);
}

bool AsmSourcefile::Load(const std::string& path) {
    SequentialReadFile file;
    if (!file.Open(path))
        return false;
    file.Read(*this);
    return true;
}

} // namespace qor

// Growing and filling the line array of a source text.
#include "common/AsmSourcefile.h"

#include "common/SequentialFiles.h"

namespace qor {

void AsmSourcefile::Reserve(size_t count) {
    lines_.reserve(count);
}

void AsmSourcefile::SetCount(size_t count) {
    Reserve(count);
    while (lines_.size() > count)
        lines_.pop_back();
    while (lines_.size() < count)
        lines_.emplace_back();
}

AsmSourceLine& AsmSourcefile::AddLine(std::string_view text) {
    // Lines never move, so a text lying in a line of this array stays valid while it is copied.
    return lines_.emplace_back(text);
}

bool AsmSourcefile::AddLines(std::string_view text) {
    const char* end = text.data() + text.size();
    return ForEachLine(text, [this, end](std::string_view line) {
        lines_.emplace_back(line, static_cast<size_t>(end - line.data()));
    });
}

AsmSourceLine& AsmSourcefile::SetLineText(size_t index, std::string_view text) {
    LineText copy(text); // the text may be this line's own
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
        lines_.emplace_back(std::string_view(text));
}

bool AsmSourcefile::Load(const std::string& path) {
    SequentialReadFile file;
    if (!file.Open(path))
        return false;
    file.Read(*this);
    return true;
}

} // namespace qor

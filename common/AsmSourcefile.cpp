// Growing and filling the line array of a source text.
#include "common/AsmSourcefile.h"

#include "common/SequentialFiles.h"

namespace qor {

void AsmSourcefile::Reserve(size_t count) {
    lines_.reserve(count);
}

void AsmSourcefile::SetCount(size_t count) {
    Reserve(count);
    skipped_.DropFrom(count);
    while (lines_.size() > count)
        lines_.pop_back();
    while (lines_.size() < count)
        lines_.emplace_back();
}

AsmSourceLine& AsmSourcefile::AddLine(std::string_view text) {
    // Lines never move, so a text lying in a line of this array stays valid while it is copied.
    return lines_.emplace_back(text);
}

AsmSourceLine& AsmSourcefile::AddSkippedRun(const AsmSourcefile& from, size_t first, size_t count) {
    skipped_.Add(lines_.size(), from[first].fileLine, count - 1, [&](size_t i) { return from[first + i].text.View(); });
    return lines_.emplace_back(from[first + count - 1]);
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

AsmSourcefile::AllLines::Iterator::Iterator(const AsmSourcefile& file, size_t index) : file_(&file), index_(index) {
    EnterRun();
}

AsmSourcefile::AllLines::Iterator& AsmSourcefile::AllLines::Iterator::operator++() {
    if (inRun_ == 0) {
        ++index_;
        EnterRun();
        return *this;
    }
    if (inRun_ < file_->skipped_.Count(file_->skipped_.Runs()[run_])) {
        ++inRun_;
        MakeLine();
    } else {
        // The run is passed: the array line it is listed before.
        inRun_ = 0;
        ++run_;
    }
    return *this;
}

void AsmSourcefile::AllLines::Iterator::EnterRun() {
    const std::span<const SkippedLineRuns::Run> runs = file_->skipped_.Runs();
    if (index_ >= file_->Count() || run_ >= runs.size() || runs[run_].before != index_)
        return;
    inRun_ = 1;
    offset_ = file_->skipped_.FirstOffset(runs[run_]);
    MakeLine();
}

void AsmSourcefile::AllLines::Iterator::MakeLine() {
    const SkippedLineRuns::Run& run = file_->skipped_.Runs()[run_];
    made_.Reset();
    made_.text = file_->skipped_.TextAt(offset_);
    made_.fileLine = run.firstLine + static_cast<int32_t>(inRun_ - 1);
    made_.conditional = true;
}

bool AsmSourcefile::Load(const std::string& path) {
    SequentialReadFile file;
    if (!file.Open(path))
        return false;
    file.Read(*this);
    return true;
}

} // namespace qor

// Growing and filling the line array of a source text.
#include "common/AsmSourcefile.h"

#include "common/SequentialFiles.h"

#include <cstdint>

namespace qor {

void AsmSourcefile::Reserve(size_t count) {
    lines_.reserve(count);
}

// Runs are tied to array lines by index (before), so runs and array are cut back to the same count
// together.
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
    const auto textAt = [&](size_t i) { return from[first + i].text.View(); };
    const SkippedLineRuns::RunArray& runs = skipped_.Runs();
    // A run whose before equals the array size has no array line yet. The sum is made in 64 bits
    // so that the largest line number cannot overflow.
    if (count > 1 && !runs.empty() && runs.back().before == lines_.size() &&
        int64_t{skipped_.LastLine(runs.back())} + 1 == from[first].fileLine) {
        // The lines follow those of the run that waits for its array line: one run.
        const SkippedLineRuns::Run run = runs.back();
        skipped_.Begin();
        skipped_.AppendRun(run);
        for (size_t i = 0; i + 1 < count; ++i)
            skipped_.Append(textAt(i), true, false);
        const std::string* name = skipped_.Name(run);
        skipped_.DropLast();
        skipped_.Finish(lines_.size(), run.firstLine, name);
    } else if (count > 1) {
        skipped_.Add(lines_.size(), from[first].fileLine, count - 1, textAt);
    }
    return lines_.emplace_back(from[first + count - 1]);
}

bool AsmSourcefile::FoldLastLine(bool lineBefore) {
    const size_t count = lines_.size();
    const SkippedLineRuns::RunArray& runs = skipped_.Runs();
    if (count == 0 || runs.empty() || runs.back().before != count - 1)
        return false;
    const SkippedLineRuns::Run run = runs.back();
    const AsmSourceLine& last = lines_[count - 1];
    if (!SkippedLineRuns::Holds(last) || int64_t{skipped_.LastLine(run)} + 1 != last.fileLine)
        return false;
    // The line before the run, and the run before that line when its lines lead up to it.
    const AsmSourceLine* opening = nullptr;
    const SkippedLineRuns::Run* earlier = nullptr;
    if (lineBefore && count >= 2) {
        const AsmSourceLine& line = lines_[count - 2];
        const SkippedLineRuns::Run* listedBefore =
            runs.size() >= 2 && runs[runs.size() - 2].before == count - 2 ? &runs[runs.size() - 2] : nullptr;
        // A run carries one name, given to its first line, so a line that would land behind an
        // earlier run must have no file name.
        if (int64_t{line.fileLine} + 1 == run.firstLine && SkippedLineRuns::Plain(line) &&
            (!listedBefore ||
             (line.FileName().empty() && int64_t{skipped_.LastLine(*listedBefore)} + 1 == line.fileLine))) {
            opening = &line;
            earlier = listedBefore;
        }
    }

    skipped_.Begin();
    int32_t firstLine = run.firstLine;
    const std::string* name = nullptr;
    if (earlier) {
        skipped_.AppendRun(*earlier);
        firstLine = earlier->firstLine;
        name = skipped_.Name(*earlier);
    } else if (opening) {
        firstLine = opening->fileLine;
        // The pointer outlives the array line removed below, because file names are interned.
        name = opening->FileName().empty() ? nullptr : &opening->FileName();
    }
    if (opening)
        skipped_.Append(opening->text.View(), opening->conditional, opening->directive);
    skipped_.AppendRun(run);
    skipped_.Append(last.text.View(), true, false);
    skipped_.DropLast();
    if (earlier)
        skipped_.DropLast();
    // The array lines go only after their texts were appended, and before Finish, which needs the
    // shortened size as the index the run now precedes.
    lines_.pop_back();
    if (opening)
        lines_.pop_back();
    skipped_.Finish(lines_.size(), firstLine, name);
    return true;
}

// Here the last array line stands in front of a run that still waits for its own array line. The
// line joins it, so the index passed is count - 1, the size after the line is removed.
bool AsmSourcefile::FoldLineBeforeRuns() {
    const size_t count = lines_.size();
    const SkippedLineRuns::RunArray& runs = skipped_.Runs();
    if (count == 0 || runs.empty() || runs.back().before != count)
        return false;
    const AsmSourceLine& line = lines_[count - 1];
    if (!SkippedLineRuns::Plain(line) || line.fileLine < 1)
        return false;
    const std::string& name = line.FileName();
    skipped_.InsertLine(count - 1,
                        SkippedLineRuns::Line{line.text.View(), line.fileLine, line.conditional, line.directive},
                        name.empty() ? nullptr : &name);
    lines_.pop_back();
    return true;
}

bool AsmSourcefile::AddLines(std::string_view text) {
    const char* end = text.data() + text.size();
    // Each line is given the number of bytes readable from its start to the end of the whole
    // buffer: in "ab\ncde" that is 6 for "ab" and 3 for "cde".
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
        // The run is passed: the next run listed before the same array line, else that line.
        inRun_ = 0;
        ++run_;
        EnterRun();
    }
    return *this;
}

// run_ only moves forward, so runs must be listed in the order of their array lines. A run still
// waiting behind the last array line is not visited.
void AsmSourcefile::AllLines::Iterator::EnterRun() {
    const SkippedLineRuns::RunArray& runs = file_->skipped_.Runs();
    if (index_ >= file_->Count() || run_ >= runs.size() || runs[run_].before != index_)
        return;
    inRun_ = 1;
    offset_ = file_->skipped_.FirstOffset(runs[run_]);
    MakeLine();
}

void AsmSourcefile::AllLines::Iterator::MakeLine() {
    const SkippedLineRuns::Run& run = file_->skipped_.Runs()[run_];
    const SkippedLineRuns::Line line = file_->skipped_.LineAt(offset_);
    // made_ is reused for each line of a run, so the name set on the first must be cleared before
    // the next.
    made_.Reset();
    made_.text = line.text;
    // With firstLine 40, the third line (inRun_ 3) gets number 42.
    made_.fileLine = run.firstLine + static_cast<int32_t>(inRun_ - 1);
    made_.conditional = line.conditional;
    made_.directive = line.directive;
    if (inRun_ == 1)
        if (const std::string* name = file_->skipped_.Name(run))
            made_.SetFile(*name, made_.fileLine);
}

bool AsmSourcefile::Load(const std::string& path) {
    SequentialReadFile file;
    // A failed open returns before this source is touched, so its lines stay.
    if (!file.Open(path))
        return false;
    file.Read(*this);
    return true;
}

} // namespace qor

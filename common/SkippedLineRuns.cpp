// The runs of passive lines and their texts, each distinct sequence of texts held once.
#include "common/SkippedLineRuns.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace qor {

void SkippedLineRuns::Begin() {
    scratch_.clear();
    scratchCount_ = 0;
}

void SkippedLineRuns::Append(std::string_view text, bool conditional, bool directive) {
    if (text.size() > LengthMask)
        throw std::length_error("a skipped line longer than 1 GiB");
    const uint32_t word =
        static_cast<uint32_t>(text.size()) | (conditional ? ConditionalBit : 0) | (directive ? DirectiveBit : 0);
    char head[sizeof word];
    std::memcpy(head, &word, sizeof word);
    scratch_.append(head, sizeof head).append(text);
    ++scratchCount_;
}

void SkippedLineRuns::AppendRun(const Run& run) {
    const Texts& texts = texts_[run.texts];
    scratch_.append(bytes_, texts.offset, texts.size);
    scratchCount_ += texts.count;
}

SkippedLineRuns::Line SkippedLineRuns::LineAt(size_t& offset) const {
    uint32_t word = 0;
    std::memcpy(&word, bytes_.data() + offset, sizeof word);
    const uint32_t length = word & LengthMask;
    Line line;
    line.text = std::string_view(bytes_.data() + offset + sizeof word, length);
    line.conditional = (word & ConditionalBit) != 0;
    line.directive = (word & DirectiveBit) != 0;
    offset += sizeof word + length;
    return line;
}

void SkippedLineRuns::SettleLast() {
    if (!lastOwn_)
        return;
    lastOwn_ = false;
    const auto own = static_cast<uint32_t>(texts_.size() - 1);
    const Texts& texts = texts_[own];
    const std::string_view bytes = std::string_view(bytes_).substr(texts.offset, texts.size);
    const size_t hash = std::hash<std::string_view>()(bytes) ^ std::hash<const std::string*>()(texts.name);
    const auto [first, last] = byHash_.equal_range(hash);
    const auto same = std::find_if(first, last, [&](const auto& entry) {
        const Texts& held = texts_[entry.second];
        return held.count == texts.count && held.name == texts.name &&
               std::string_view(bytes_).substr(held.offset, held.size) == bytes;
    });
    if (same == last) {
        byHash_.emplace(hash, own);
        return;
    }
    runs_.back().texts = same->second;
    bytes_.resize(texts.offset);
    texts_.pop_back();
}

void SkippedLineRuns::Finish(size_t before, int32_t firstLine, const std::string* name) {
    SettleLast();
    if (before > std::numeric_limits<uint32_t>::max() || scratchCount_ > std::numeric_limits<uint32_t>::max() ||
        texts_.size() >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("too many skipped lines");
    const size_t linesBefore = runs_.empty() ? 0 : runs_.back().linesBefore + Count(runs_.back());
    if (linesBefore + scratchCount_ > std::numeric_limits<uint32_t>::max())
        throw std::length_error("too many skipped lines");
    const auto own = static_cast<uint32_t>(texts_.size());
    texts_.push_back(Texts{bytes_.size(), scratch_.size(), static_cast<uint32_t>(scratchCount_), name});
    bytes_ += scratch_;
    lastOwn_ = true;
    runs_.emplace_back(Run{static_cast<uint32_t>(before), own, firstLine, static_cast<uint32_t>(linesBefore)});
}

void SkippedLineRuns::DropLast() {
    runs_.pop_back();
    if (!lastOwn_)
        return;
    lastOwn_ = false;
    bytes_.resize(texts_.back().offset);
    texts_.pop_back();
}

void SkippedLineRuns::InsertLine(size_t before, const Line& line, const std::string* name) {
    // The new run is added last like any other, then takes the place of the runs that followed
    // the line, which move up one place each.
    size_t at = runs_.size();
    while (at > 0 && runs_[at - 1].before > before)
        --at;
    Begin();
    Append(line.text, line.conditional, line.directive);
    Finish(before, line.fileLine, name);
    SettleLast();
    Run added = runs_.back();
    added.linesBefore = at == 0 ? 0 : runs_[at - 1].linesBefore + Count(runs_[at - 1]);
    for (size_t i = runs_.size() - 1; i > at; --i) {
        Run moved = runs_[i - 1];
        moved.before = static_cast<uint32_t>(before);
        moved.linesBefore += 1;
        runs_[i] = moved;
    }
    runs_[at] = added;
}

size_t SkippedLineRuns::LinesUpTo(size_t index) const {
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), index, [](size_t at, const Run& run) { return at < run.before; });
    if (after == runs_.begin())
        return 0;
    const Run& last = *(after - 1);
    return last.linesBefore + Count(last);
}

void SkippedLineRuns::DropFrom(size_t index) {
    while (!runs_.empty() && runs_.back().before >= index)
        DropLast();
}

void SkippedLineRuns::Clear() {
    lastOwn_ = false;
    runs_.clear();
    texts_.clear();
    bytes_.clear();
    byHash_.clear();
}

} // namespace qor

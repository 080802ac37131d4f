// The runs of skipped branch lines and their texts, each distinct sequence of texts held once.
#include "common/SkippedLineRuns.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace qor {

void SkippedLineRuns::AppendText(std::string& bytes, std::string_view text) {
    if (text.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a skipped line longer than 4 GiB");
    const auto length = static_cast<uint32_t>(text.size());
    char head[sizeof length];
    std::memcpy(head, &length, sizeof length);
    bytes.append(head, sizeof head).append(text);
}

std::string_view SkippedLineRuns::TextAt(size_t& offset) const {
    uint32_t length = 0;
    std::memcpy(&length, bytes_.data() + offset, sizeof length);
    const std::string_view text(bytes_.data() + offset + sizeof length, length);
    offset += sizeof length + length;
    return text;
}

void SkippedLineRuns::Finish(size_t before, int32_t firstLine, size_t count) {
    if (before > std::numeric_limits<uint32_t>::max() || count > std::numeric_limits<uint32_t>::max() ||
        texts_.size() >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("too many skipped lines");
    const size_t hash = std::hash<std::string_view>()(scratch_);
    uint32_t held = static_cast<uint32_t>(texts_.size());
    const auto [first, last] = byHash_.equal_range(hash);
    const auto same = std::find_if(first, last, [&](const auto& entry) {
        const Texts& texts = texts_[entry.second];
        return texts.count == count && std::string_view(bytes_).substr(texts.offset, texts.size) == scratch_;
    });
    if (same != last) {
        held = same->second;
    } else {
        texts_.push_back(Texts{bytes_.size(), scratch_.size(), static_cast<uint32_t>(count)});
        bytes_ += scratch_;
        byHash_.emplace(hash, held);
    }
    const size_t linesBefore = runs_.empty() ? 0 : runs_.back().linesBefore + Count(runs_.back());
    if (linesBefore + count > std::numeric_limits<uint32_t>::max())
        throw std::length_error("too many skipped lines");
    runs_.push_back(Run{static_cast<uint32_t>(before), held, firstLine, static_cast<uint32_t>(linesBefore)});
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
        runs_.pop_back();
}

void SkippedLineRuns::Clear() {
    runs_.clear();
    texts_.clear();
    bytes_.clear();
    byHash_.clear();
}

} // namespace qor

// The lines that skipped conditional branches leave in an expanded source, held apart from its
// line array. Each such line is a comment with the conditional flag and its number in its file;
// a guarded header included thousands of times leaves the same lines each time, and a line of
// the array costs 24 bytes and more. Here a run of them costs one record: the index of the array
// line it is listed before, the number of its first line, and its texts, held once for every run
// of the same texts. The last line of a sequence of skipped lines stays in the array as the line
// the run before it is listed before, so that whatever points at the line read last (a report
// after the branch) still finds it.
#pragma once
#include "common/AsmSourceLine.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class SkippedLineRuns {
public:
    struct Run {
        uint32_t before = 0;      // the index of the array line the run is listed before
        uint32_t texts = 0;       // its texts among the held ones
        int32_t firstLine = 0;    // the file line of its first line; the others follow one by one
        uint32_t linesBefore = 0; // the lines of the runs before it
    };

    // The fewest skipped lines that become a run and its line of the array: of two, a run would
    // keep one line out of the array, about what its record and texts cost.
    static constexpr size_t MinLines = 3;

    // A line a run can stand for: a comment of a skipped branch with its file line and nothing
    // else (no name, messages, origin or other flag). Inline: the preprocessor asks it of every
    // line of a conditional block.
    static bool Holds(const AsmSourceLine& line) {
        return line.conditional && !line.generated && !line.directive && !line.longForm && line.originLine == -1 &&
               !line.text.Attachment() && line.text.starts_with(";");
    }

    // Adds a run of count (at least one) lines listed before the array line at index before;
    // textAt(i) gives the text of line i of the run. Runs come in the order of their lines.
    template <typename TextAt>
    void Add(size_t before, int32_t firstLine, size_t count, TextAt textAt) {
        scratch_.clear();
        for (size_t i = 0; i < count; ++i)
            AppendText(scratch_, textAt(i));
        Finish(before, firstLine, count);
    }

    std::span<const Run> Runs() const { return runs_; }
    bool Empty() const { return runs_.empty(); }
    size_t Count(const Run& run) const { return texts_[run.texts].count; }
    // Calls visit(text, fileLine) for each line of the run in turn.
    template <typename Visit>
    void ForEachLine(const Run& run, Visit visit) const {
        const Texts& texts = texts_[run.texts];
        size_t offset = texts.offset;
        for (uint32_t i = 0; i < texts.count; ++i)
            visit(TextAt(offset), run.firstLine + static_cast<int32_t>(i));
    }
    // The text at the byte offset; the offset moves on to the next one.
    std::string_view TextAt(size_t& offset) const;
    // The lines of the runs listed before the array line at index or before an earlier one.
    size_t LinesUpTo(size_t index) const;
    // Where the first text of the run lies.
    size_t FirstOffset(const Run& run) const { return texts_[run.texts].offset; }

    // Drops the runs listed before array lines from index on.
    void DropFrom(size_t index);
    void Clear();

private:
    // A run's texts: count texts from offset in bytes_, each after its length.
    struct Texts {
        size_t offset = 0;
        size_t size = 0;
        uint32_t count = 0;
    };

    static void AppendText(std::string& bytes, std::string_view text);
    // Adds the run whose texts scratch_ holds, sharing equal texts held already.
    void Finish(size_t before, int32_t firstLine, size_t count);

    std::vector<Run> runs_;
    std::vector<Texts> texts_;
    std::string bytes_;
    // The held texts by the hash of their bytes.
    std::unordered_multimap<size_t, uint32_t> byHash_;
    std::string scratch_;
};

} // namespace qor

// The passive lines of an expanded source, held apart from its line array: lines no pass reads
// and only the listing shows, such as the comments that skipped conditional branches leave (a
// comment with the conditional flag and its number in its file), the statement that opened a
// skipped block, and an $INCLUDE statement whose file left only such lines. A guarded header included thousands of
// times leaves the same lines each time, and a line of the array costs 24 bytes and more. Here a run of them costs one
// record: the index of the array line it is listed before, the number of its first line, and its texts with their flags
// and the name of the file when its first line starts one, held once for every run of the same texts.
#pragma once
#include "common/AsmSourceLine.h"
#include "common/BlockArray.h"

#include <cstddef>
#include <cstdint>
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

    // One line of a run as its reader sees it.
    struct Line {
        std::string_view text;
        int32_t fileLine = 0;
        bool conditional = false;
        bool directive = false;
    };

    // The fewest skipped lines that become a run and its line of the array: of two, a run would
    // keep one line out of the array, about what its record and texts cost.
    static constexpr size_t MinLines = 3;

    // A line of a skipped branch a run can stand for: a comment with the conditional flag and
    // its file line and nothing else (no name, messages, origin or other flag). Inline: the
    // preprocessor asks it of every line of a conditional block.
    static bool Holds(const AsmSourceLine& line) {
        return line.conditional && !line.generated && !line.directive && !line.longForm && line.originLine == -1 &&
               !line.text.Attachment() && line.text.starts_with(";");
    }
    // A line a run can give back as it was, its flags aside: no messages, origin, generated flag
    // or long form; a file name only as the name of the run's first line.
    static bool Plain(const AsmSourceLine& line) {
        return !line.generated && !line.longForm && line.originLine == -1 && !line.HasMessages();
    }

    // Adds a run of count (at least one) skipped branch comments listed before the array line
    // at index before; textAt(i) gives the text of line i of the run. Runs come in the order of
    // their lines.
    template <typename TextAt>
    void Add(size_t before, int32_t firstLine, size_t count, TextAt textAt) {
        Begin();
        for (size_t i = 0; i < count; ++i)
            Append(textAt(i), true, false);
        Finish(before, firstLine, nullptr);
    }

    // A run put together line by line and from runs held already: Begin, Append and AppendRun
    // in the order of the lines, then Finish. The run's lines are read when appended, so the
    // runs they come from may be dropped before Finish.
    void Begin();
    void Append(std::string_view text, bool conditional, bool directive);
    void AppendRun(const Run& run);
    // Adds the run appended since Begin, its first line at firstLine, named by the interned name
    // (null for none), listed before the array line at index before. The last run's texts are
    // its own until the next run is added: a run that grows line by line (the preprocessor adds
    // a line to the run it has just made) is compared with the held ones once, when it is done.
    void Finish(size_t before, int32_t firstLine, const std::string* name);
    // Drops the last run, and its texts when they are its own.
    void DropLast();
    // Adds a run of the one line, listed before the array line at index before and ahead of the
    // runs listed after that line, which are then listed before it too: the line at before
    // leaves the array, and these runs followed it.
    void InsertLine(size_t before, const Line& line, const std::string* name);

    // The runs in blocks: a source may hold one per include of a guarded header, and a doubled
    // array would hold a copy of all of them as it grows.
    using RunArray = BlockArray<Run, 1024, 8192>;
    const RunArray& Runs() const { return runs_; }
    bool Empty() const { return runs_.empty(); }
    size_t Count(const Run& run) const { return texts_[run.texts].count; }
    int32_t LastLine(const Run& run) const { return run.firstLine + static_cast<int32_t>(Count(run)) - 1; }
    // The interned name of the file that the run's first line starts; null when none.
    const std::string* Name(const Run& run) const { return texts_[run.texts].name; }
    // Calls visit(line) for each line of the run in turn.
    template <typename Visit>
    void ForEachLine(const Run& run, Visit visit) const {
        const Texts& texts = texts_[run.texts];
        size_t offset = texts.offset;
        for (uint32_t i = 0; i < texts.count; ++i) {
            Line line = LineAt(offset);
            line.fileLine = run.firstLine + static_cast<int32_t>(i);
            visit(line);
        }
    }
    // The text and flags at the byte offset (its fileLine is left 0); the offset moves on to the
    // next one.
    Line LineAt(size_t& offset) const;
    // The lines of the runs listed before the array line at index or before an earlier one.
    size_t LinesUpTo(size_t index) const;
    // Where the first text of the run lies.
    size_t FirstOffset(const Run& run) const { return texts_[run.texts].offset; }

    // Drops the runs listed before array lines from index on.
    void DropFrom(size_t index);
    void Clear();

private:
    // A run's texts: count texts from offset in bytes_, each after a word of its length and
    // flags; the name of the file the first starts.
    struct Texts {
        size_t offset = 0;
        size_t size = 0;
        uint32_t count = 0;
        const std::string* name = nullptr;
    };

    // The flags in the word before a text; the rest of the word is its length.
    static constexpr uint32_t ConditionalBit = 1u << 31;
    static constexpr uint32_t DirectiveBit = 1u << 30;
    static constexpr uint32_t LengthMask = DirectiveBit - 1;

    // The last run takes held texts equal to its own in their place, or its own become held.
    void SettleLast();

    RunArray runs_;
    // The held texts, then the last run's own when it has them (lastOwn_).
    std::vector<Texts> texts_;
    bool lastOwn_ = false;
    std::string bytes_;
    // The held texts by the hash of their bytes and name.
    std::unordered_multimap<size_t, uint32_t> byHash_;
    // The run being put together.
    std::string scratch_;
    size_t scratchCount_ = 0;
};

} // namespace qor

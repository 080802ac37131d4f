// One assembler source text as an array of lines. The capacity grows by doubling from 512 lines
// up to blocks of 65536 lines, then a block of that size at a time, so that the expanded source,
// which outgrows the loaded one by a few lines, does not get a block as large as all it holds;
// lines never move when it grows, so a reference to a line stays valid while the line exists.
// An expanded source holds passive lines apart (SkippedLineRuns): the array, its indices and
// Count() are those of the other lines, while Lines() gives every line in order.
#pragma once
#include "common/AsmSourceLine.h"
#include "common/BlockArray.h"
#include "common/SkippedLineRuns.h"

#include <cstddef>
#include <iterator>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

class AsmSourcefile {
public:
    size_t Count() const { return lines_.size(); }
    size_t Capacity() const { return lines_.capacity(); }
    AsmSourceLine& operator[](size_t index) { return lines_[index]; }
    const AsmSourceLine& operator[](size_t index) const { return lines_[index]; }
    // The lines of the array in order, for a range loop.
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    // Every line in order, each run of passive lines before the array line it is listed before:
    // a run's line is made as the loop reaches it and lasts until the loop moves on.
    class AllLines {
    public:
        class Iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = AsmSourceLine;
            using difference_type = std::ptrdiff_t;
            using pointer = const AsmSourceLine*;
            using reference = const AsmSourceLine&;

            Iterator(const AsmSourcefile& file, size_t index);
            const AsmSourceLine& operator*() const { return inRun_ != 0 ? made_ : file_->lines_[index_]; }
            const AsmSourceLine* operator->() const { return &**this; }
            Iterator& operator++();
            bool operator==(const Iterator& other) const { return index_ == other.index_ && inRun_ == other.inRun_; }

        private:
            // Moves into the next run before the array line at index_, if there is one not yet
            // passed.
            void EnterRun();
            void MakeLine();

            const AsmSourcefile* file_;
            size_t index_;     // the array line at or after the position
            size_t run_ = 0;   // the next run, or the one being passed
            size_t inRun_ = 0; // 1 + the line of the run at the position; 0 at the array line
            size_t offset_ = 0;
            AsmSourceLine made_;
        };

        explicit AllLines(const AsmSourcefile& file) : file_(file) {}
        Iterator begin() const { return Iterator(file_, 0); }
        Iterator end() const { return Iterator(file_, file_.Count()); }

    private:
        const AsmSourcefile& file_;
    };
    AllLines Lines() const { return AllLines(*this); }

    // Grows with empty lines or drops lines from the end.
    void SetCount(size_t count);
    // A new last line with the text and no attributes.
    AsmSourceLine& AddLine(std::string_view text);
    // A new last line for each line of the text (split as LineScanner splits it); true when
    // there was one.
    bool AddLines(std::string_view text);
    // A new last line that is a copy of the given one.
    AsmSourceLine& AddLineCopy(const AsmSourceLine& line) { return lines_.emplace_back(line); }
    // A new last line that takes the given one's text and attributes, for a line nothing reads
    // again (as AsmSourceLine's move has it, a text whose block holds notes is copied).
    AsmSourceLine& AddTakenLine(AsmSourceLine&& line) { return lines_.emplace_back(std::move(line)); }
    // Copies of the lines from[first, first + count), which SkippedLineRuns::Holds and which
    // are numbered one after another: the last as a new last line, the others as a run listed
    // before it (the run that waits for its array line, FoldLastLine, when they follow its lines).
    AsmSourceLine& AddSkippedRun(const AsmSourcefile& from, size_t first, size_t count);
    // The last line of the array, which a run is listed before and which follows the run's
    // lines in its file and SkippedLineRuns::Holds, joins that run, which then waits for the
    // next line added as the line it is listed before; with lineBefore, so does the array line
    // before the run when it precedes the run's lines in its file, is SkippedLineRuns::Plain,
    // and no run is listed before it but one whose lines it follows while it names no file
    // (that run joins too); a name it has becomes the run's. The caller knows that nothing
    // points at these lines any more and adds a line next. False, and nothing changes, when the
    // last line cannot join.
    bool FoldLastLine(bool lineBefore);
    // The last line of the array, which runs follow that wait for the next line added, becomes
    // a run of one line listed ahead of them when it is SkippedLineRuns::Plain; a name it has
    // becomes the run's. The caller knows that the passes only list the line, that nothing
    // points at it any more, and adds a line next. False, and nothing changes, when it cannot.
    bool FoldLineBeforeRuns();
    // The runs of passive lines listed before lines of the array.
    const SkippedLineRuns& Skipped() const { return skipped_; }
    // The place of the array line at index among all lines, as Lines() gives them.
    size_t IndexAmongAllLines(size_t index) const { return index + skipped_.LinesUpTo(index); }
    // The line at index, reset to the text without attributes; the source grows when the index
    // lies behind its end.
    AsmSourceLine& SetLineText(size_t index, std::string_view text);
    // One line without attributes per text, in place of the current lines.
    void SetFromStringArray(const std::vector<std::string>& texts);
    // Room for count lines, the capacity growing as adding lines would grow it.
    void Reserve(size_t count);
    // Frees the lines before index a block of the array at a time, for a source without runs of
    // passive lines that is read once from its front: nothing reads those lines afterwards, and
    // Lines() no longer walks the source. Returns the least index before which dropping would
    // free more.
    size_t DropLinesBefore(size_t index) { return lines_.ReleaseBefore(index); }
    // Drops all lines; the capacity stays unless lines were dropped from the front.
    void RemoveAll() {
        lines_.clear();
        skipped_.Clear();
    }
    // Appends the file's lines; true when it could be read (an empty file included).
    bool Load(const std::string& path);

private:
    static constexpr size_t FirstBlock = 512;
    static constexpr size_t LargestBlock = 65536;
    BlockArray<AsmSourceLine, FirstBlock, LargestBlock> lines_;
    SkippedLineRuns skipped_;
};

} // namespace qor

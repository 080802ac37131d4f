// One assembler source text as an array of lines. The capacity grows by doubling from 512 lines
// up to blocks of 65536 lines, then a block of that size at a time, so that the expanded source,
// which outgrows the loaded one by a few lines, does not get a block as large as all it holds;
// lines never move when it grows, so a reference to a line stays valid while the line exists.
#pragma once
#include "common/AsmSourceLine.h"
#include "common/BlockArray.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class AsmSourcefile {
public:
    size_t Count() const { return lines_.size(); }
    size_t Capacity() const { return lines_.capacity(); }
    AsmSourceLine& operator[](size_t index) { return lines_[index]; }
    const AsmSourceLine& operator[](size_t index) const { return lines_[index]; }
    // The lines in order, for a range loop.
    const AsmSourcefile& Lines() const { return *this; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    // Grows with empty lines or drops lines from the end.
    void SetCount(size_t count);
    // A new last line with the text and no attributes.
    AsmSourceLine& AddLine(std::string_view text);
    // A new last line for each line of the text (split as LineScanner splits it); true when
    // there was one.
    bool AddLines(std::string_view text);
    // A new last line that is a copy of the given one.
    AsmSourceLine& AddLineCopy(const AsmSourceLine& line) { return lines_.emplace_back(line); }
    // The line at index, reset to the text without attributes; the source grows when the index
    // lies behind its end.
    AsmSourceLine& SetLineText(size_t index, std::string_view text);
    // One line without attributes per text, in place of the current lines.
    void SetFromStringArray(const std::vector<std::string>& texts);
    // Room for count lines, the capacity growing as adding lines would grow it.
    void Reserve(size_t count);
    // Drops all lines; the capacity stays.
    void RemoveAll() { lines_.clear(); }
    // Appends the file's lines; true when it could be read (an empty file included).
    bool Load(const std::string& path);

private:
    static constexpr size_t FirstBlock = 512;
    static constexpr size_t LargestBlock = 65536;
    BlockArray<AsmSourceLine, FirstBlock, LargestBlock> lines_;
};

} // namespace qor

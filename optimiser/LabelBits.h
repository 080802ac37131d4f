// Two marks per compiler label number ("L" followed by digits): pooled (its DB run moves into the
// constant area) and locked (its DB run stays where it is). The table grows on demand in groups
// of 32 labels, doubling from 32 groups.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

// Label numbers above this are not marked: no compiler writes so many labels, and a malformed
// label must not make the table grow without bound.
inline constexpr uint32_t MaxCompilerLabelNumber = 0xFFFFF;
// The number the "_szUpper_..." names share.
inline constexpr uint32_t UpperStringLabelNumber = 0xFFFF;

// "L" followed only by digits gives the digits' value; with allowTail the digits may also be
// followed by a blank or a tab and anything after it. Texts of 10 or more characters beginning
// with "_szUpper_" give UpperStringLabelNumber; everything else (also numbers above
// MaxCompilerLabelNumber) gives 0.
uint32_t CompilerLabelNumber(std::string_view text, bool allowTail);

class LabelBitTable {
public:
    void MarkPooled(uint32_t number) { Mark(number, 0); }
    void MarkLocked(uint32_t number) { Mark(number, 1); }
    bool IsPooled(uint32_t number) const { return Test(number, 0); }
    bool IsLocked(uint32_t number) const { return Test(number, 1); }
    // Labels the table has room for without growing.
    uint32_t Capacity() const { return static_cast<uint32_t>(words_.size() / 2 * 32); }

private:
    void Mark(uint32_t number, int which);
    bool Test(uint32_t number, int which) const;

    // Per group of 32 labels a pair of words: the pool bits, then the lock bits.
    std::vector<uint32_t> words_;
};

} // namespace qor

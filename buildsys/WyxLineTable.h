// The listing lines of one Wyx program, by Wyx code address. A Wyx program is at most 2048
// words long, so the table is a fixed slot array; the index answers the reverse question (the
// address of a listing line).
#pragma once
#include "buildsys/PairArray.h"

#include <array>
#include <cstdint>
#include <string>

namespace qor {

class WyxLineTable {
public:
    static constexpr int32_t SlotCount = 2048;

    explicit WyxLineTable(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    // False (nothing changes) for an address outside 0..2047.
    bool SetLine(int32_t address, int32_t line);
    // 0 for an address never set or outside the table.
    int32_t Line(int32_t address) const;
    // The highest address set plus one.
    int32_t Count() const { return count_; }
    PairArray& Index() { return index_; }
    const PairArray& Index() const { return index_; }

private:
    std::string name_;
    std::array<int32_t, SlotCount> slots_{};
    int32_t count_ = 0;
    PairArray index_;
};

} // namespace qor

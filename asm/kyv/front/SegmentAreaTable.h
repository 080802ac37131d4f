// The areas of a relocatable Kyv assembly, in the order they were first entered (the order
// of the object's A records), the segment or area a switch goes to, and the flag words that
// `$` takes in a segment or an area.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct AreaEntry {
    std::string name;
    int32_t lowestOrigin = -1; // lowest ORG of an "ABS" area; -1 until one is given
    int32_t locationCounter = 0;
    bool absolute = false; // attribute "ABS"
    bool ram = false;      // class "RAM"
};

class AreaTable {
public:
    // Index of the area (exact name comparison), or -1.
    int32_t Find(std::string_view name) const {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].name == name)
                return static_cast<int32_t>(i);
        return -1;
    }
    int32_t Add(std::string_view name, bool absolute, bool ram) {
        entries_.push_back(AreaEntry{std::string(name), -1, 0, absolute, ram});
        return static_cast<int32_t>(entries_.size() - 1);
    }
    size_t Count() const { return entries_.size(); }
    AreaEntry& operator[](size_t index) { return entries_[index]; }
    const AreaEntry& operator[](size_t index) const { return entries_[index]; }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    void Clear() { entries_.clear(); }

private:
    std::vector<AreaEntry> entries_;
};

// A segment, or an area with its class and attribute, as SwitchSegment goes from one to another.
struct SegmentTarget {
    int32_t segment = -1; // 0 CODE, 1 IDATA, 2 XDATA; -1 for an area (or none)
    std::string area;     // empty: no area
    std::string areaClass;
    std::string attribute;
};

enum Segment : int32_t { SegmentCode = 0, SegmentIdata = 1, SegmentXdata = 2 };

namespace SegmentFlagWord {
inline constexpr uint32_t Code = 0x21;
inline constexpr uint32_t Idata = 0x11;
inline constexpr uint32_t Xdata = 0x09;

// Bit 31 marks an area-relative value, bits 16-30 carry the area index, bit 0 an "ABS" area.
inline constexpr uint32_t Area(int32_t index, bool absolute) {
    return ((static_cast<uint32_t>(index) | 0x8000u) << 16) | (absolute ? 1u : 0u);
}
} // namespace SegmentFlagWord

} // namespace qor

// A text array whose capacity grows in steps of 1024 texts: the listing and the object text
// of an assembly grow line by line, and the step keeps reallocation rare.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CStrArray {
public:
    static constexpr size_t GrowStep = 1024;

    size_t Count() const { return items_.size(); }
    size_t Capacity() const { return items_.capacity(); }
    bool Empty() const { return items_.empty(); }
    const std::string& operator[](size_t index) const { return items_[index]; }
    std::string& operator[](size_t index) { return items_[index]; }
    const std::string& Last() const { return items_.back(); }
    std::string& Last() { return items_.back(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void Add(std::string_view text);
    // Reserves room for n texts (never shrinks).
    void SetCapacity(size_t n);
    // Drops every text; the capacity stays.
    void Reset() { items_.clear(); }

private:
    std::vector<std::string> items_;
};

} // namespace qor

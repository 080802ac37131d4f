// A text array whose capacity grows from 1024 texts by doubling: the listing and the object
// text of an assembly grow line by line, and a fixed step would move every text again each
// time (quadratic in the number of lines).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CStrArray {
public:
    static constexpr size_t FirstCapacity = 1024;

    size_t Count() const { return items_.size(); }
    size_t Capacity() const { return items_.capacity(); }
    bool Empty() const { return items_.empty(); }
    const std::string& operator[](size_t index) const { return items_[index]; }
    std::string& operator[](size_t index) { return items_[index]; }
    const std::string& Last() const { return items_.back(); }
    std::string& Last() { return items_.back(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The text is copied to a string of its own size: a moved string would keep its slack.
    void Add(std::string_view text);
    // Reserves room for n texts (never shrinks).
    void SetCapacity(size_t n);
    // Drops every text; the capacity stays.
    void Reset() { items_.clear(); }

private:
    void Grow();

    std::vector<std::string> items_;
};

} // namespace qor

// An array of owned texts used by the assemblers' containers. Every slot reads as a text: slots
// not yet filled, and any index behind the end, read as the empty text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class StringPtrArray {
public:
    size_t Count() const { return items_.size(); }
    // Slots reserved; grows by doubling from 128.
    size_t Capacity() const { return capacity_; }
    const std::string& operator[](size_t index) const;

    // Makes room for a slot at index.
    void Reserve(size_t index);
    // A copy of the text in a new last slot.
    bool Add(std::string_view text);
    // A copy of the text at index, the slots from there on moved up; an index behind the end
    // adds at the end.
    void InsertAt(size_t index, std::string_view text);
    void Append(const StringPtrArray& other);
    void RemoveAll() { items_.clear(); }
    // Replaces the text of a slot; false for an index behind the end.
    bool SetAt(size_t index, std::string_view text);
    // Adds the text to the end of a slot's text; false for an index behind the end.
    bool AppendToStringSlot(size_t index, std::string_view text);
    // Every text followed by CR LF, in place of the file's content.
    bool WriteToFile(const std::string& path) const;

private:
    std::vector<std::string> items_;
    size_t capacity_ = 0;
};

} // namespace qor

// Growth and slot editing of the text array.
#include "common/StringPtrArray.h"

#include "common/SequentialFiles.h"

namespace qor {

// The empty text is one static string, so the reference returned for an index behind the end stays
// valid.
const std::string& StringPtrArray::operator[](size_t index) const {
    static const std::string empty;
    return index < items_.size() ? items_[index] : empty;
}

void StringPtrArray::Reserve(size_t index) {
    if (index < capacity_)
        return;
    // Doubles until the index itself fits: index 128 at capacity 128 gives 256.
    while (capacity_ <= index)
        capacity_ = capacity_ ? capacity_ * 2 : 128;
    items_.reserve(capacity_);
}

bool StringPtrArray::Add(std::string_view text) {
    std::string copy(text); // the text may be one of ours, which may move
    Reserve(items_.size());
    items_.push_back(std::move(copy));
    return true;
}

void StringPtrArray::InsertAt(size_t index, std::string_view text) {
    std::string copy(text);
    // Must come before begin() below, because a reallocation would invalidate that iterator.
    Reserve(items_.size());
    if (index > items_.size())
        index = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(copy));
}

void StringPtrArray::Append(const StringPtrArray& other) {
    // Taken before the loop: when an array is appended to itself, each Add raises the size, and a
    // live count would never be reached.
    size_t count = other.items_.size(); // other may be this array
    for (size_t i = 0; i < count; ++i)
        Add(other.items_[i]);
}

bool StringPtrArray::SetAt(size_t index, std::string_view text) {
    if (index >= items_.size())
        return false;
    items_[index].assign(text);
    return true;
}

bool StringPtrArray::AppendToStringSlot(size_t index, std::string_view text) {
    if (index >= items_.size())
        return false;
    // The temporary keeps the text intact when it is a view of this same slot, whose buffer may
    // move as it grows.
    items_[index] += std::string(text);
    return true;
}

bool StringPtrArray::WriteToFile(const std::string& path) const {
    SequentialWriteFile file;
    for (const std::string& item : items_)
        file.AppendLine(item);
    return file.WriteToFile(path);
}

} // namespace qor

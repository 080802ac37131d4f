// The result list of the library index lookups and its text forms for completion lists.
#include "tools/docs/LibraryIndex.h"

#include <algorithm>

namespace qor {

// Keeps lookup results in the order found, without duplicates, and writes them as separated text.
// A node's prefix is spelled by walking up its parents and reversing the characters; the root has
// no parent and adds none. Format uses that prefix for nodes that are not entries.
std::string LibraryIndexNode::Prefix() const {
    std::string prefix;
    for (const LibraryIndexNode* node = this; node && node->parent; node = node->parent)
        prefix += node->character;
    std::reverse(prefix.begin(), prefix.end());
    return prefix;
}

bool LibraryMatchList::Add(const LibraryIndexNode* node) {
    // Short lists are searched directly. On the first add at SetFrom items the set is filled from
    // the list, and from then on it decides what is a duplicate.
    if (items_.size() < SetFrom) {
        if (std::find(items_.begin(), items_.end(), node) != items_.end())
            return false;
    } else {
        if (present_.empty())
            present_.insert(items_.begin(), items_.end());
        if (!present_.insert(node).second)
            return false;
    }
    items_.push_back(node);
    return true;
}

void LibraryMatchList::TakeFrom(LibraryMatchList& other) {
    // The other list keeps this one's storage for its next use.
    items_.swap(other.items_);
    // The set moves along with the items, as Add takes a set that is not empty to cover the whole
    // list.
    present_.swap(other.present_);
    other.Clear();
}

void LibraryMatchList::Clear() {
    items_.clear();
    if (!present_.empty())
        present_.clear();
}

bool LibraryMatchList::HasEntry() const {
    return std::any_of(items_.begin(), items_.end(), [](const LibraryIndexNode* node) { return node->IsEntry(); });
}

void LibraryMatchList::Format(std::string& result, uint32_t flags, std::string_view separator) const {
    // A flag rather than a test for empty text, so that what the result already held gets no
    // separator after it.
    bool first = true;
    auto append = [&](std::string_view text) {
        if (!first)
            result += separator;
        result += text;
        first = false;
    };
    for (const LibraryIndexNode* node : items_) {
        if (node->IsEntry()) {
            // With arguments asked for, an entry without asmArgs is left out altogether rather
            // than shown by its bare name.
            if ((flags & LibraryLookup::WithArguments) == 0)
                append(node->name);
            else if (node->asmArgs)
                append(std::string(node->name) + "(" + node->asmArgs + ")");
        } else if (flags & LibraryLookup::ShowPrefixes) {
            append(node->Prefix() + "...");
        }
    }
}

} // namespace qor

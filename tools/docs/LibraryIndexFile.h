// Reads the entries of one library index file as a reader of the format must: the header has
// to match exactly, offsets outside the string area read as empty texts, an entry whose name
// lies outside (or is empty) is skipped, the first entry of a name wins, and a parent counts
// only when an entry of that name came before. Nothing is read past what the file holds: a
// table beyond the end, a text without its zero byte, a list running past the string area or
// naming a text outside it make the whole file refused.
//
// Two forms: LibraryIndexFileView checks a file once and then hands out its entries as views
// into the file's bytes (the editor's index copies only what it keeps); ReadLibraryIndex gives
// entries of their own, for the programs that list or keep a file's entries.
#pragma once
#include "tools/docs/LibraryIndexFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// One entry of a checked file; its texts point into the file's bytes.
struct LibraryIndexEntryView {
    std::string_view name; // empty for an entry that is skipped
    std::string_view text;
    std::string_view arguments;
    std::string_view asmArguments;
    std::string_view description;
    std::string_view parentName;
    LibraryEntryKind kind = LibraryEntryKind::Function;
    uint32_t list = 0; // the member list's offset, 0 for none
};

class LibraryIndexFileView {
public:
    // Checks the header, the table and the texts and lists of every entry that has a name.
    // False, with the reason in `error`, when the file is refused. The data must outlive the
    // view and every text it hands out.
    bool Open(std::string_view data, std::string& error);

    uint32_t Count() const { return count_; }
    LibraryIndexEntryView Entry(uint32_t index) const;
    // The list's texts (at most lix::MaxListItems), replacing what items held.
    void ListItems(uint32_t offset, std::vector<std::string_view>& items) const;

private:
    bool IsText(uint32_t offset) const { return offset >= lix::HeaderSize && offset < tableOffset_; }
    // A text known to end inside the area.
    std::string_view Text(uint32_t offset) const;
    // Empty when the text ends inside the area, else why the file is refused.
    std::string CheckText(uint32_t offset) const;
    std::string CheckList(uint32_t offset) const;

    std::string_view data_;
    uint32_t count_ = 0;
    uint32_t tableOffset_ = 0;
    bool areaEndsTexts_ = false;
};

struct LibraryIndexRecord {
    std::string name;
    std::string text;
    std::string arguments;
    std::string asmArguments;
    std::string description;
    std::vector<std::string> list;
    LibraryEntryKind kind = LibraryEntryKind::Function;
    // The parent's name as stored, and the index of that entry among those read before; -1 when
    // it hangs below the root.
    std::string parentName;
    int parent = -1;
};

// Appends the file's entries. False, with the reason in `error`, when the file is refused; then
// no entries are added.
bool ReadLibraryIndex(std::string_view data, std::vector<LibraryIndexRecord>& entries, std::string& error);

} // namespace qor

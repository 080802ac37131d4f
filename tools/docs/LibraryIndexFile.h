// Reads the entries of one library index file as a reader of the format must: the header has
// to match exactly, offsets outside the string area read as empty texts, an entry whose name
// lies outside (or is empty) is skipped, the first entry of a name wins, and a parent counts
// only when an entry of that name came before. Nothing is read past what the file holds: a
// table beyond the end, a text without its zero byte, a list running past the string area or
// naming a text outside it make the whole file refused.
#pragma once
#include "tools/docs/LibraryIndexFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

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

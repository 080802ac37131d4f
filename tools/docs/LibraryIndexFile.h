// Reads the entries of one library index file as a reader of the format must: the header has
// to match exactly, offsets outside the string area read as empty texts, an entry whose name
// lies outside is skipped, the first entry of a name wins, and a parent counts only when an
// entry of that name came before.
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

// False, with the reason in `error`, when the header does not match or the table does not fit
// in the data; then no entries are read.
bool ReadLibraryIndex(std::string_view data, std::vector<LibraryIndexRecord>& entries, std::string& error);

} // namespace qor

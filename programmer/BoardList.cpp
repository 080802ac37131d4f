/*
 * Gathers boards from a folder's files and searches them and their aliases in the order read, so
 * the first of several equal names wins.
 */
#include "programmer/BoardList.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "programmer/FolderFileNames.h"

namespace qor {

int BoardList::ScanFolder(const std::string& folder, std::string& error) {
    const std::string where = folder.empty() ? std::string(".") : folder;
    int files = 0;
    for (const std::string& name : FolderFileNames(where, ".BDL"))
        if (ReadBdlFile(PathJoin(where, name), error) > 0)
            ++files;
    return files;
}

void BoardList::Clear() {
    boards_.clear();
    aliases_.clear();
}

const BoardDefinition* BoardList::FindBoard(std::string_view name) const {
    for (const auto& board : boards_)
        if (StrEqualNoCase(board->legacyName, name) || StrEqualNoCase(board->name, name))
            return board.get();
    return nullptr;
}

// The result points into the alias vector, so unlike a board pointer it can dangle once another
// file adds aliases.
const std::string* BoardList::Alias(std::string_view alias) const {
    for (const AliasEntry& entry : aliases_)
        if (StrEqualNoCase(entry.alias, alias))
            return &entry.device;
    return nullptr;
}

} // namespace qor

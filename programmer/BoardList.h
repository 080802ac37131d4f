// The board definitions the process knows: every board section of the .bdl files read, in file
// order and the files in the order read, with the flash-device aliases of their $FLASHDEVICES
// sections. Pointers to boards stay valid until the next Clear.
#pragma once
#include "programmer/BoardDefinition.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class BoardList {
public:
    // Appends the boards of one file; the number of boards it defined (0 also for a file that
    // cannot be read: "Unable to read PATH"). Every rejected line is added to `error` under the
    // file's path and its board; the board keeps its other values.
    int ReadBdlFile(const std::string& path, std::string& error);
    // Reads every "*.BDL" file of the folder (any letter case, in name order; the current folder
    // when `folder` is empty); the number of files that defined at least one board.
    int ScanFolder(const std::string& folder, std::string& error);
    void Clear();

    // The first board whose legacy name or name equals `name`, ignoring case; null when none
    // does (a board of similar memories is never taken in its place).
    const BoardDefinition* FindBoard(std::string_view name) const;

    const std::vector<std::unique_ptr<BoardDefinition>>& Boards() const { return boards_; }
    // The device name an alias of a $FLASHDEVICES section stands for; null for no alias.
    const std::string* Alias(std::string_view alias) const;

private:
    friend class BdlReader;
    struct AliasEntry {
        std::string alias;
        std::string device;
    };
    std::vector<std::unique_ptr<BoardDefinition>> boards_;
    std::vector<AliasEntry> aliases_;
};

} // namespace qor

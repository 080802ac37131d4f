#include "programmer/ProgrammerBoardList.h"

namespace qor {

BoardMatch ToBoardMatch(const BoardDefinition& board) {
    BoardMatch match;
    match.name = board.name;
    match.legacyName = board.legacyName;
    match.profile = board.profile;
    match.fileName = board.fileName;
    match.userDefinitions = board.userDefines;
    match.memoryDescription = board.DescribeMemories();
    // Both keep the board file's yes/no values: 0 none, 1 on, 2 off.
    match.securityPreset = board.security;
    match.usbXtalPreset = board.usbCrystal;
    return match;
}

void ProgrammerBoardList::Rebuild() {
    list_.Clear();
    errors_.clear();
    if (projectFiles)
        for (const std::string& path : projectFiles())
            list_.ReadBdlFile(path, errors_);
    if (!configFolder_.empty())
        list_.ScanFolder(configFolder_, errors_);
}

std::optional<BoardMatch> ProgrammerBoardList::FindBoard(const std::string& boardText) const {
    const BoardDefinition* board = list_.FindBoard(boardText);
    if (!board)
        return std::nullopt;
    return ToBoardMatch(*board);
}

std::vector<BoardMatch> ProgrammerBoardList::Boards() const {
    std::vector<BoardMatch> boards;
    for (const auto& board : list_.Boards())
        boards.push_back(ToBoardMatch(*board));
    return boards;
}

} // namespace qor

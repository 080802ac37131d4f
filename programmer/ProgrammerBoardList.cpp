/*
 * Turns the project's own board files and those of one configuration folder into a single list and
 * answers lookups from it. Rebuild has to run before a lookup can see new or changed files. The
 * lookups only read the list and hand back values, so callers get no pointer to a definition that
 * the next rebuild clears.
 */
#include "programmer/ProgrammerBoardList.h"

namespace qor {

std::vector<std::string> ProjectBoardFiles(const ProjectModel& model) {
    const ProjectFileList& files = model.State().ProjectFiles;
    std::vector<std::string> paths;
    for (size_t i = 0; i < files.Size(); ++i)
        if (files[i].kind == FileKind::BoardFile)
            paths.push_back(model.Variables().Expanded(files[i].path));
    return paths;
}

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
    // List and error text are emptied together, so the errors tell of the latest rebuild only.
    list_.Clear();
    errors_.clear();
    if (projectFiles)
        for (const std::string& path : projectFiles())
            list_.ReadBdlFile(path, errors_);
    // The message is appended, so errors from the project's files stay in front of it; with no
    // folder set, finding nothing is no error.
    if (!configFolder_.empty() && list_.ScanFolder(configFolder_, errors_) == 0)
        errors_ += "No Board Definitions found in\r\n" + configFolder_ + "\r\n";
}

std::optional<BoardMatch> ProgrammerBoardList::FindBoard(const std::string& boardText) const {
    const BoardDefinition* board = list_.FindBoard(boardText);
    if (!board)
        return std::nullopt;
    return ToBoardMatch(*board);
}

std::optional<BoardQspiSettings> ProgrammerBoardList::FindBoardQspi(const std::string& boardText) const {
    const BoardDefinition* board = list_.FindBoard(boardText);
    if (!board)
        return std::nullopt;
    return board->QspiSettings();
}

std::vector<BoardMatch> ProgrammerBoardList::Boards() const {
    std::vector<BoardMatch> boards;
    for (const auto& board : list_.Boards())
        boards.push_back(ToBoardMatch(*board));
    return boards;
}

} // namespace qor

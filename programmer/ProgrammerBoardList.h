// The process's board list as the project model, the build and the programmer see it: rebuilt
// from the .bdl files of the open project and then every "*.BDL" file of the configuration
// folder, so a project's own board comes before an installed one of the same name.
#pragma once
#include "programmer/BoardList.h"
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

// The .bdl files among the project's files, in list order, with their $(NAME) macros expanded.
std::vector<std::string> ProjectBoardFiles(const ProjectModel& model);

// A board as the project model holds it.
BoardMatch ToBoardMatch(const BoardDefinition& board);

class ProgrammerBoardList : public BoardListIf, public BoardQspiListIf {
public:
    // The installation's configuration folder; empty: none is scanned.
    void SetConfigFolder(std::string folder) { configFolder_ = std::move(folder); }
    // The .bdl files of the open project, asked at every rebuild; unset: none.
    std::function<std::vector<std::string>()> projectFiles;

    // Clears the list, reads the project's files and scans the configuration folder; the
    // problems found, and a configuration folder without definitions, are kept in Errors().
    void Rebuild() override;
    std::optional<BoardMatch> FindBoard(const std::string& boardText) const override;
    std::vector<BoardMatch> Boards() const override;
    std::string RebuildErrors() const override { return errors_; }
    std::optional<BoardQspiSettings> FindBoardQspi(const std::string& boardText) const override;

    BoardList& List() { return list_; }
    const BoardList& List() const { return list_; }
    const std::string& Errors() const { return errors_; }

private:
    BoardList list_;
    std::string configFolder_;
    std::string errors_;
};

} // namespace qor

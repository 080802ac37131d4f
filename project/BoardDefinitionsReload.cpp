/*
 * Rebuilds the board list and selects the configured board again by its title. Both names are
 * cleared before the rebuild, and only a match in the new list sets them again; a lost title and
 * rebuild errors are each reported in a message box.
 */
#include "project/BoardDefinitionsReload.h"

namespace qor {

void ReloadBoardDefinitions(BoardListIf& boards, ProjectModel& model, PromptIf& prompt) {
    ProjectConfiguration& config = model.Configuration();
    std::string title;
    if (model.State().ProjectOpen) {
        // The title is taken before the clearing below; it stays empty, and the lookup is skipped,
        // when no project is open.
        title = config.BoardName.empty() ? config.BoardLegacyName : config.BoardName;
        config.BoardName.clear();
        config.BoardLegacyName.clear();
    }
    boards.Rebuild();
    if (!title.empty()) {
        if (const std::optional<BoardMatch> board = boards.FindBoard(title)) {
            config.BoardName = board->name;
            config.BoardLegacyName = board->legacyName;
        } else {
            prompt.MessageBox("Currently configured Board \"" + title +
                                  "\" not found!\nPlease verify Project configuration settings!",
                              "Qorlan", PromptButtons::Ok, PromptIcon::Warning);
        }
    }
    const std::string errors = boards.RebuildErrors();
    if (!errors.empty())
        prompt.MessageBox(errors, "Board Import Error", PromptButtons::Ok, PromptIcon::Error);
}

} // namespace qor

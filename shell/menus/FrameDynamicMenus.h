// The frame's popups that are rebuilt as they open, as GUI-free builders: the Syntax Highlight
// popup of the View menu, the Help menu's Documentation popup and the Tools menu's external
// tools. Each gives items with id, text and check mark (shell/menus/PopupMenuModel.h); the wx frame
// turns them into menu items when their menu opens.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/menus/PopupMenuModel.h"

#include <optional>
#include <string>
#include <vector>

namespace qor {

struct ProfileSettings;

namespace FrameMenuCommand {
inline constexpr CommandId EditStyles = 7220;
inline constexpr CommandId FirstStyleFile = 7270;
inline constexpr CommandId LastStyleFile = 7289;
inline constexpr CommandId NoDocumentation = 12000;
inline constexpr CommandId FirstDocumentation = 12001;
inline constexpr CommandId LastDocumentation = 12999;
inline constexpr CommandId FirstTool = 7500;
inline constexpr CommandId LastTool = 7590;
} // namespace FrameMenuCommand

// How many style files the popup lists (one id is kept back of the 20).
inline constexpr size_t SyntaxHighlightStyleFiles = 19;

// The style configurations of the folder: each "*.sec" file by its name up to the first '.',
// sorted by name (folder order means nothing on this system). Files whose name starts with '.'
// are not listed: their name would be empty.
std::vector<std::string> ListStyleFiles(const std::string& configFolder);

// The Syntax Highlight popup: the four switches, the three built-in styles, up to 19 style files
// (7270 + i) and Edit Styles, each checked as the settings say.
std::vector<PopupItem> SyntaxHighlightMenu(const ProfileSettings& settings, const std::vector<std::string>& styleFiles);

// The Documentation popup from what the documentation menu found (nothing: the
// "(no valid documentation in doc folder)" entry).
std::vector<PopupItem> DocumentationPopup(const std::vector<PopupItem>& found);

// The items that follow the Tools menu's own entries: a separator and the "External Tools..."
// popup when the tools folder gave one, else none.
std::vector<PopupItem> ExternalToolsItems(const std::optional<std::vector<PopupItem>>& tools);

} // namespace qor

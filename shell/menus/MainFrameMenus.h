// The main frame's menus and tool bar as data: menu 120 (no document open) and menu 122 (source
// documents), with the command ids, texts and keys the commands have always had, and the item
// positions that the menus rebuilt on opening rely on. The wx side builds its menu bar and tool
// bar from these tables; nothing here knows about windows. Items shown grayed ("Recent File",
// "Print...", menu 120's "Recent Project") are disabled by their update rules, not by the table.
#pragma once
#include "platform/MenuTable.h"
#include "shell/app/AppRecentFiles.h"
#include "shell/menus/RecentProjectMenu.h"

#include <string>
#include <vector>

namespace qor {

enum class FrameMenuId { NoDocument = 120, SourceDocument = 122 };

// The popups of the menu bar, in order (each a Popup item whose text is the title).
const std::vector<MenuItem>& FrameMenu(FrameMenuId menu);
// The items of the menu's Project popup.
const std::vector<MenuItem>& ProjectPopupItems(FrameMenuId menu);

// Command ids of the frame and application that the tables use by name.
namespace cmd {
inline constexpr CommandId FileNew = 57600, FileOpen = 57601, FileClose = 57602, FileSave = 57603, FileSaveAs = 57604,
                           PrintSetup = 57606, FilePrint = 57607, RecentFile = 57616, AppExit = 57665, AppAbout = 57664;
inline constexpr CommandId ViewToolbar = 59392, ViewStatusBar = 59393;
inline constexpr CommandId OpenDownloads = 10371, OpenWebsite = 10372, CheckUpdatesOnStart = 10373,
                           CheckUpdateNow = 10374;
inline constexpr CommandId ColouredTabs = 13001, FirstTheme = 13010, LastTheme = 13019;
inline constexpr CommandId ProjectBar = 32857, RegistersBar = 32856;
inline constexpr CommandId DocumentationInit = 12999, ToolsInit = 7591;
} // namespace cmd

// The Project popup's position of recent project 0; entries 0..9 take positions 10..19.
inline constexpr size_t RecentProjectMenuPosition = 10;

// Keys of the frame's key table that no menu item shows.
const std::vector<AcceleratorKey>& FrameKeys();
// Keys whose commands win over what GTK, the notebook or the editor control would do with them
// (select all, tab switching, F10 opening the menu bar).
const std::vector<AcceleratorKey>& FrameClaimedKeys();

// The Project popup as the menu shows it once opened: for each recent project before the first
// empty one, the item at position 10 + i becomes its numbered entry.
std::vector<MenuItem> ProjectPopupWithRecent(const std::vector<MenuItem>& projectPopup, const RecentProjects& recent);

// The frame's menu with both recent lists in place: the File popup's numbered recent files and
// the Project popup's recent projects. The frame builds its menu bar from it and builds the two
// popups again whenever a list changes, never while a popup shows: GTK sizes a popup before it
// shows it, and items added then would scroll and hide the popup's end.
std::vector<MenuItem> FrameMenuWithRecent(FrameMenuId menu, const RecentFileList& files,
                                          const RecentProjects& projects);

// The tool bar: buttons with their command, the tip shown on hover, and the name of the icon the
// GUI draws for them; id 0 is a separator.
struct ToolbarButton {
    CommandId id;
    const char* tip;
    const char* icon;
};
const std::vector<ToolbarButton>& FrameToolbar();

} // namespace qor

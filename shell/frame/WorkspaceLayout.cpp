/*
 * Carries the two bar flags and the pane text between a WorkspaceLayout and one settings section,
 * using the same value names for reading and writing.
 */
#include "shell/frame/WorkspaceLayout.h"

namespace qor {

namespace {

constexpr const char* ToolbarValue = "ToolBar";
constexpr const char* StatusBarValue = "StatusBar";
constexpr const char* PanesValue = "Panes";

} // namespace

WorkspaceLayout ReadWorkspaceLayout(const SettingsStore& store) {
    WorkspaceLayout layout;
    // Any stored number other than 0 counts as shown.
    layout.toolbarShown = store.GetInt(WorkspaceLayoutSection, ToolbarValue, 1) != 0;
    layout.statusBarShown = store.GetInt(WorkspaceLayoutSection, StatusBarValue, 1) != 0;
    layout.panes = store.GetString(WorkspaceLayoutSection, PanesValue, "");
    return layout;
}

void WriteWorkspaceLayout(const WorkspaceLayout& layout, SettingsStore& store) {
    // Must come first: empty pane text is not written below, so an older Panes value would
    // otherwise survive and be read back.
    store.DeleteSection(WorkspaceLayoutSection);
    store.SetInt(WorkspaceLayoutSection, ToolbarValue, layout.toolbarShown ? 1 : 0);
    store.SetInt(WorkspaceLayoutSection, StatusBarValue, layout.statusBarShown ? 1 : 0);
    if (!layout.panes.empty())
        store.SetString(WorkspaceLayoutSection, PanesValue, layout.panes);
}

} // namespace qor

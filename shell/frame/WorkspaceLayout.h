// The frame's workspace as the profile keeps it between runs, in the section "WorkspaceLayout":
// whether the tool bar and the status bar are shown, and the docking layout of the panes (the
// pane host's own text). Written when the frame closes, read when it is created, so that the
// user finds the window as it was left.
#pragma once
#include "platform/SettingsStore.h"

#include <string>

namespace qor {

inline constexpr const char* WorkspaceLayoutSection = "WorkspaceLayout";

struct WorkspaceLayout {
    bool toolbarShown = true;
    bool statusBarShown = true;
    // Empty: the panes stay as the frame created them.
    std::string panes;

    bool operator==(const WorkspaceLayout&) const = default;
};

// Missing values, and values stored with the other type, read as the defaults above.
WorkspaceLayout ReadWorkspaceLayout(const SettingsStore& store);
// Replaces the whole section, so that nothing of an older layout lingers.
void WriteWorkspaceLayout(const WorkspaceLayout& layout, SettingsStore& store);

} // namespace qor

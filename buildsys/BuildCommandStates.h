// When the build commands of the main frame's menu and toolbar are enabled or checked: one pure
// table over the frame's state, so that menus, toolbars and the headless tests ask the same
// rules.
#pragma once
#include <string>

namespace qor {

namespace BuildCommandId {
inline constexpr int StartTarget = 32774;    // "Start &Target"
inline constexpr int BuildAndStart = 32775;  // "Build && Start &Target\tF7"
inline constexpr int BuildOnly = 32816;      // "Build &Only\tCtrl+F7"
inline constexpr int RebuildAll = 32826;     // "&Rebuild All"
inline constexpr int CompileCurrent = 32880; // "&Compile Current File\tShift+F7"
} // namespace BuildCommandId

// The toolbars of the frame: the normal one, and the one shown while a debug session runs.
inline constexpr int BuildToolbarResource = 230;
inline constexpr int SessionToolbarResource = 231;

struct BuildCommandContext {
    bool projectLoaded = false;
    bool sessionRunning = false;
    int libraryMode = 0;           // 0: the configuration builds a program
    bool editorViewActive = false; // the active view is a source editor
    // The document chosen for debugging without a project; empty when there is none.
    std::string debugDocumentPath;
};

struct BuildCommandState {
    bool enabled = false;
    bool checked = false;
};

// The state of one of the commands above; any other id is disabled.
BuildCommandState BuildCommandStateFor(int commandId, const BuildCommandContext& context);

// The toolbar resource the frame shows in that state.
inline int BuildToolbarFor(bool sessionRunning) {
    return sessionRunning ? SessionToolbarResource : BuildToolbarResource;
}

} // namespace qor

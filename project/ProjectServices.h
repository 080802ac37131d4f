// What loading and saving a project asks of the subsystems around the project model: the board
// list of device programming, the embedded-image check of the build, the file system, the user,
// the editor windows, the debugger's breakpoints, watches, traps and debug information, and the
// project pane. The model sits below all of them, so each is an interface here that the IDE's
// frame implements over the real subsystem; HeadlessProjectServices gives the set a program
// without windows or target link uses.
#pragma once
#include "common/TargetProfile.h"
#include "platform/DocumentsIf.h"
#include "platform/Prompt.h"
#include "platform/TextHistories.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class SettingsStore;

// A board definition as the project sees it.
struct BoardMatch {
    std::string name;
    std::string legacyName;
    TargetProfile profile;
    std::string fileName;                     // of its .bdl file, without folder
    std::vector<std::string> userDefinitions; // added to the build's definitions
    std::string memoryDescription;            // its memories, one per line
    // B7x0 fuse presets of SECURITY and the USB crystal: 0 none, 1 on, 2 off.
    int securityPreset = 0;
    int usbXtalPreset = 0;
};

class BoardListIf {
public:
    virtual ~BoardListIf() = default;
    // Reads the board definitions again (new or changed .bdl files).
    virtual void Rebuild() = 0;
    // The first board whose name, or else whose legacy name, equals the text ignoring case.
    virtual std::optional<BoardMatch> FindBoard(const std::string& boardText) const = 0;
    // Every board definition in list order; a program that reads none has none.
    virtual std::vector<BoardMatch> Boards() const { return {}; }
    // What the last Rebuild found wrong (rejected lines, unreadable files), CR LF lines.
    virtual std::string RebuildErrors() const { return {}; }
};

class ImageCheckIf {
public:
    virtual ~ImageCheckIf() = default;
    // Reads the header of the embedded image for the chip of the profile into the four numbers
    // of ImageHeaderField, reporting a missing or invalid image itself unless `quiet`; all zero
    // when the path is empty or the image is refused.
    virtual std::array<int32_t, 4> ReadImageHeader(const std::string& path, const TargetProfile& profile,
                                                   bool quiet) = 0;
};

// Looks at the file system without changing the current folder.
class FolderProbeIf {
public:
    virtual ~FolderProbeIf() = default;
    virtual bool IsFolder(const std::string& path) const = 0;
    virtual bool IsFile(const std::string& path) const = 0;
};

// One open editor as [WINDOWS] keeps it.
struct ProjectWindow {
    std::string path;
    bool hasView = false; // without a view only the path is kept
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    int32_t firstVisibleLine = 0;
};

// The editor windows beyond opening a document (DocumentsIf::OpenDocument, the plain open).
class ProjectWindowsIf {
public:
    virtual ~ProjectWindowsIf() = default;
    // Around restoring the windows: no redraw, no reordering of the recently-used ring by focus.
    virtual void BeginRestore() = 0;
    virtual void EndRestore() = 0;
    // The document just opened goes to the front of the recently-used ring and gets the
    // selection (0xEE00E0E0 for an item the line did not give).
    virtual void Restored(const std::string& path, int32_t anchor, int32_t caret) = 0;
    // The open documents, the most recently used first.
    virtual std::vector<ProjectWindow> OpenWindows() const = 0;
};

// The bookmarks TAG A (0) and TAG B (1).
struct TagPosition {
    std::string path;
    int32_t line = -1;
};

class EditorTagsIf {
public:
    virtual ~EditorTagsIf() = default;
    // Clears every document bookmark, the two tags included.
    virtual void ClearTags() = 0;
    virtual void SetTag(int tag, const std::string& path, int32_t line) = 0;
    virtual std::optional<TagPosition> Tag(int tag) const = 0;
};

struct KyvBreakpoint {
    std::string file;
    int32_t line = 0;
    int32_t address = 0;
};

struct WyxBreakpoint {
    std::string program;
    std::vector<std::string> files;
    int32_t address = 0;
    int32_t line = 0;
    int32_t savedWord = 0;
};

class BreakpointsIf {
public:
    virtual ~BreakpointsIf() = default;
    // Deletes every Kyv breakpoint without touching the target.
    virtual void ClearKyv() = 0;
    virtual void AddKyv(const KyvBreakpoint& breakpoint) = 0;
    // Puts the breakpoint markers on the source lines.
    virtual void ShowKyvMarkers() = 0;
    // Works out each Kyv breakpoint's address again from its file and line.
    virtual void RelocateKyv() = 0;
    // In address order.
    virtual std::vector<KyvBreakpoint> Kyv() const = 0;

    // Detaches every Wyx core and deletes every Wyx program with its breakpoints and markers.
    virtual void ClearWyx() = 0;
    // False when the debug information knows no Wyx program of that name.
    virtual bool AddWyx(const WyxBreakpoint& breakpoint) = 0;
    // Program by program.
    virtual std::vector<WyxBreakpoint> Wyx() const = 0;
};

class WatchListIf {
public:
    virtual ~WatchListIf() = default;
    // Empties the watch and the locals list.
    virtual void Clear() = 0;
    virtual void Add(const std::string& expression) = 0;
    virtual std::vector<std::string> Expressions() const = 0;
};

class DebuggerStateIf {
public:
    virtual ~DebuggerStateIf() = default;
    // Drops the debug information and sets the debugger's line positions to none.
    virtual void DiscardDebugInfo() = 0;
    virtual void LoadDebugInfo() = 0;
    // A trap entry (0 to 2) from its text form; false (entry unchanged) when the text is not two
    // unsigned decimal and three hexadecimal numbers.
    virtual bool SetTrap(int entry, const std::string& text) = 0;
    // The three entries in text form, or none when no entry is enabled or has an address.
    virtual std::optional<std::array<std::string, 3>> TrapTexts() const = 0;
    virtual void ShowTraceTab(bool shown) = 0;
};

// The project pane and the build output.
class ProjectPaneIf {
public:
    virtual ~ProjectPaneIf() = default;
    virtual void ShowProjectName(const std::string& name) = 0;
    // Fills the tree control from the project tree model.
    virtual void FillProjectTree() = 0;
    virtual void ClearBuildOutput() = 0;
    virtual void ShowInfoRootPage() = 0;
    virtual void ShowCurrentConfig(const std::string& name) = 0;
    virtual void ShowTargetProfile(const std::string& profileText) = 0;
};

// Everything a load or save reaches beyond the project model. `profile` (the user settings,
// for the recent-project list) and `histories` may be null: a program without them keeps none.
struct ProjectServices {
    PromptIf& prompt;
    FolderProbeIf& files;
    BoardListIf& boards;
    ImageCheckIf& imageCheck;
    DocumentsIf& documents;
    ProjectWindowsIf& windows;
    EditorTagsIf& tags;
    BreakpointsIf& breakpoints;
    WatchListIf& watches;
    DebuggerStateIf& debugger;
    ProjectPaneIf& pane;
    TextHistories* histories = nullptr;
    SettingsStore* profile = nullptr;
};

} // namespace qor

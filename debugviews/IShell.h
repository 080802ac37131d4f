// What the debugger views read of the main frame and ask of it: the modes and the target of the
// open project, the run-time entry points of its map, its folders, the histories, the status
// line and its progress bar, the active view, the source/listing switch, the breakpoint and
// instruction-pointer markers, and the chooser among several code locations of one line. The
// shell implements it over its frame; the views never reach the shell otherwise.
#pragma once
#include "debug/info/CBuild.h"
#include "debug/info/SourceLineLookupIf.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct CpuClass;
class LruList;
class ShellViewIf;

struct ShellModes {
    bool projectMode = false;  // a project file is open
    bool projectValid = false; // and it loaded without errors
    bool libraryMode = false;  // the project builds a library
    bool debugSessionActive = false;
    bool traceConfigured = false;      // the active configuration asks for trace
    bool debugInfoHasWyx = false;      // the debug information holds Wyx programs
    bool assemblerProjectOpen = false; // a stand-alone assembler program is open (F4 goes to the output pane)
};

// The target the project's profile names and the link's settings.
struct ShellTarget {
    const CpuClass* chipClass = nullptr; // the chip of the configuration the session starts with
    int comPort = 0;                     // 0-based
    int interfaceKind = 1;               // 1 to 6
    int codeMappingMode = 0;             // 5: cache mode
};

// Code the debugger steps over as a whole (the trace driver); first > last when there is none.
struct ExcludedCodeRange {
    int32_t first = 0;
    int32_t last = -1;
};

struct ShellFolders {
    std::string projectName;
    std::string projectFolder;
    std::string outputFolder;
    std::string assemblerProjectFolder;
    std::string assemblerProjectName;
    std::vector<std::string> includeFolders;
    std::string xdataPage; // the XDATA page text of the profile
};

// The source position whose scope the watch list and the memory view evaluate in.
struct ScopePosition {
    std::string file;
    int32_t line = -1;
};

class IShell : public LocationChooserIf {
public:
    // The histories the frame keeps for the views.
    static constexpr std::string_view QuickWatchHistory = "LRU-QUICKWATCH";
    static constexpr std::string_view FindHistory = "LRU-FIND";

    virtual ShellModes Modes() const = 0;
    virtual ShellTarget Target() const = 0;
    // "__XCALL", "__XRET" and "__PTRFUNC" of the last map, -1 each when unknown.
    virtual CallStackEntries CallEntries() const = 0;
    virtual ExcludedCodeRange ExcludedCode() const = 0;
    virtual ShellFolders Folders() const = 0;
    // The line the instruction-pointer marker stands on, -1 when none.
    virtual int32_t IpMarkerLine() const = 0;
    virtual ScopePosition ExpressionScope() const = 0;

    // The frame's history of that name; null for a name the frame does not keep.
    virtual LruList* History(std::string_view name) = 0;

    virtual void SetStatusText(const std::string& text) = 0;
    // Status-bar pane 2 becomes a progress bar of `total` steps at position 0.
    virtual void BeginStatusProgress(int total) = 0;
    // Position 0 ends the progress bar.
    virtual void SetStatusProgress(int position) = 0;

    // The active document's active source view; null when there is none.
    virtual ShellViewIf* ActiveView() = 0;
    virtual bool IsActiveViewAppListing() const = 0;
    virtual bool IsActiveViewSrcListing() const = 0;
    // Switches the active view between a source and its listing at the matching line (-1: the
    // caret's); says "No matching listing line found" and stays when there is none.
    virtual void ToggleSourceListing(int32_t line) = 0;

    // Takes the instruction-pointer marker off every open view.
    virtual void ClearIpMarkers() = 0;
    virtual void MarkListingBreakpoint(int32_t address, int32_t lineIndex, const std::string& file, int32_t line,
                                       int marker) = 0;
    virtual void UnmarkListingBreakpoint(int32_t address, int32_t lineIndex, const std::string& file, int32_t line) = 0;
    // Puts the breakpoint marker on every Kyv breakpoint's source line and updates the listings.
    virtual void RestoreBreakpointMarkers() = 0;

    // ChooseLocation (inherited): the modal chooser of one of several code locations of a line;
    // false when the user cancels.
};

} // namespace qor

// The editor's context menu as data: what the word under the mouse (or the selection) offers in
// the state the IDE is in, the include name around it, and the watch expression the debugger
// entries act on. The view reads the word and the state from the editor and the frame; the
// entries' commands go to the frame's command routing.
#pragma once
#include "shell/menus/PopupMenuModel.h"

#include <string>
#include <string_view>

namespace qor {

namespace SourceMenuId {
inline constexpr int ShowNextStatement = 32839, RunToCursor = 32843, StepOut = 32841;
inline constexpr int MemoryView = 32803, AddToWatch = 32838;
inline constexpr int OpenInfo = 32929, LocateInHeader = 32930, GoToDefinition = 32840;
inline constexpr int FindInAllProjectFiles = 32842, FindInActiveProjectFiles = 32898, FindInSystemIncludes = 32860;
inline constexpr int OpenIncludeFile = 32844;
inline constexpr int AssemblerGoToDefinition = 32846, AssemblerFindInProjectFiles = 32848;
inline constexpr int AddToWatch1 = 32800, AddToWatch2 = 32801;
} // namespace SourceMenuId

// The source view's own commands besides its menu's.
namespace SourceViewCommand {
inline constexpr int MemoryView = 32877, AdditionalMemoryView = 32897; // the View menu's, on the selection
inline constexpr int NewMemoryView = 32804;                            // a new window on the watch expression
inline constexpr int Escape = 32768;
inline constexpr int Nothing = 32814, Nothing768 = 768;
} // namespace SourceViewCommand

// Everything the menu depends on, gathered by the view when the mouse button goes up.
struct SourceMenuState {
    bool hasSelection = false;
    bool listing = false;        // the document is a listing
    bool sessionRunning = false; // a debug session runs
    bool assemblerProjectLoaded = false;
    bool projectOpen = false;
    bool wyxFlag = false; // the debugger is on a Wyx program: "Kyv " in front of the Kyv entries
    std::string word;
    std::string includeName;
    // The watch expression already qualified for the debugger ("'63:x", "x@func").
    std::string watchExpression;
    bool libraryInfo = false;     // the library index has one entry for the word
    bool libraryHeader = false;   // ... and it is a function with a header page
    bool definitionFound = false; // the build pane finds a definition of the word
};

std::vector<PopupItem> SourceContextMenu(const SourceMenuState& state);

// The include name around the word at [wordStart, wordEnd) of the line: the text between '<' and
// '>' or between two double quotes that enclose the word, else the word itself.
std::string IncludeNameAround(std::string_view line, size_t wordStart, size_t wordEnd, const std::string& word);

// The file "Open File" opens: the include name against the document's folder, else in the first
// include folder that has it; empty when none does.
std::string FindIncludeFile(const std::string& documentFolder, const std::string& includeName,
                            const std::vector<std::string>& includeFolders);

// The word becomes the watch expression when it has 1 to 49 characters; otherwise the previous
// expression stays.
std::string NextWatchExpression(const std::string& previous, const std::string& word);

// The watch expression as the debugger reads it: in Wyx code "'" + the selected core's number (63
// minus its index in the core list, -1 for none: "?") + ":" in front; in Kyv code, when the
// function around the line has a local of that name (`localFunction` not empty), "@" and the
// function's name after it.
std::string QualifyWatchExpression(const std::string& expression, bool wyxCode, int coreIndex,
                                   const std::string& localFunction);

} // namespace qor

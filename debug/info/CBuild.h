// The debugger's state that the build pane owns: the map of the last link, the debug
// information and the flag that says it is loaded, the run-time entries the call stack unwinds
// through and the function list behind the pane's function selector. The line database belongs
// to the main frame and is lent.
//
// On that information it answers the questions that join source lines, code addresses and
// symbols (CBuildSourceLines.cpp, CBuildSymbols.cpp), keeps the Kyv breakpoints on lines with
// code (CBuildBreakpoints.cpp) and loads Wyx programs into the cores (CBuildWyxProgram.cpp).
// Queries answer with a none value (false, -1, an empty text or UnknownValue), never fail.
#pragma once
#include "buildsys/MapFileReader.h"
#include "buildsys/SourceLocationList.h"
#include "debug/info/DebugInfo.h"
#include "debug/info/SourceLineLookupIf.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CStep;
class DebugBarIf;
class DebugInfoViewsIf;
class DocumentsIf;
class ITargetAccess;
class LineDatabase;
class ListingTableReaderIf;
class PromptIf;
class SourceViewIf;
class TargetBreakpointList;
class WyxCoresIf;

// The addresses of "__XCALL", "__XRET" and "__PTRFUNC", -1 when the map has none.
struct CallStackEntries {
    int32_t xcall = -1;
    int32_t xret = -1;
    int32_t ptrFunc = -1;
};

// One function of the debug information, as the function selector and the call stack name it.
struct FunctionListEntry {
    std::string fileName;
    std::string name;
    int32_t firstLine = 0; // 0-based
};

// The first function, in list order, whose name is `name` or `name` followed by "$" and more
// (a local function main$1 is found as main); -1 when none is.
int FindDocEntry(const std::vector<FunctionListEntry>& functions, std::string_view name);

// Where the active configuration's debug files lie.
struct DebugFileLocation {
    // The image file; the map and the debug file share its folder and base name.
    std::string imagePath;
    // FILE records name sources relative to it.
    std::string projectFolder;
};

// What the debugger commands of the pane reach beyond the debug information; each may be left
// out, and a command that needs a missing one does nothing and answers its none value.
struct CBuildDebuggerServices {
    CStep* listing = nullptr; // the listing queries
    DocumentsIf* documents = nullptr;
    SourceViewIf* views = nullptr;
    DebugBarIf* debugBar = nullptr;
    WyxCoresIf* wyxCores = nullptr;
    // The Kyv breakpoints, kept by target access, and the target while a session has one.
    TargetBreakpointList* breakpoints = nullptr;
    ITargetAccess* target = nullptr;
    // A project is open and valid.
    std::function<bool()> projectOpen;
    // The pane's call stack (with the flag) and watch values.
    std::function<void(bool withStack)> refreshDebugViews;
};

// The application's title, on the boxes of the debugger commands.
inline constexpr std::string_view ApplicationTitle = "Qorlan";

class CBuild : public SourceLineLookupIf {
public:
    CBuild(PromptIf& prompt, LineDatabase& lines);
    CBuild(const CBuild&) = delete;
    CBuild& operator=(const CBuild&) = delete;

    void SetViews(DebugInfoViewsIf* views) { views_ = views; }
    void SetListingTableReader(ListingTableReaderIf* reader) { listingReader_ = reader; }
    // Where grammar errors of the debug file go (the debugger output); never to the user.
    void SetDebugOutput(std::function<void(const std::string&)> output) { debugOutput_ = std::move(output); }
    void SetDebuggerServices(CBuildDebuggerServices services) { services_ = std::move(services); }

    // Reads the map, then (unless the information is loaded) the debug file into the debug
    // information and the line database, and refills the function list. True when the map was
    // read; false when the map or the debug file could not be read (LastError says why).
    // Warnings about the debug file's structure are shown together in one box at the end.
    bool LoadDebugFile(const DebugFileLocation& location);

    // Cleared by every build, project load and new project, so that the next load reads again.
    void ClearDebugInfoLoaded() { loaded_ = false; }
    // Forgets the map, the debug information, the line database and the function list: nothing
    // of a program that is gone stays resolvable.
    void DiscardDebugInfo();
    bool DebugInfoLoaded() const { return loaded_; }
    bool WyxProgramPresent() const { return wyxPresent_; }
    const std::string& LastError() const { return lastError_; }

    DebugInfo& Info() { return info_; }
    const DebugInfo& Info() const { return info_; }
    const MapFileReader& Map() const { return map_; }
    LineDatabase& Lines() { return lines_; }
    const LineDatabase& Lines() const { return lines_; }
    const CallStackEntries& CallStack() const { return callStack_; }
    const std::vector<FunctionListEntry>& FunctionList() const { return functionList_; }

    // ---- Source lines and addresses (CBuildSourceLines.cpp) ----------------------------------

    // The code locations of a source line (every scope of the file that holds exactly that
    // line) or of a listing line; Wyx addresses are relative to their program's base. False when
    // there is none.
    bool ResolveSourceLine(SourceLocationList& locations, const std::string& file, int32_t line, bool listing);
    // The file of a code address and its zero-based line in sourceLine; with a program name the
    // address is relative to that Wyx program. addressTable takes a Kyv address from the line
    // database. Empty when the address has no source.
    std::string SourceFileOfAddress(int32_t address, int32_t& sourceLine, bool addressTable,
                                    const std::string& moduleName) override;
    void ResolveSourceLine(const std::string& file, int32_t line, SourceLocationList& locations) override {
        ResolveSourceLine(locations, file, line, false);
    }
    // The greatest zero-based line of the file's first scope; 0 when there is none.
    int32_t LastCodeLineOfFile(const std::string& file) const;
    // The next line with code after `line` (which must have code) in the file's first scope
    // holding it, and in address the address of that line; -1 when there is none.
    int32_t GetLineAddressRange(const std::string& file, int32_t line, uint32_t& address) const;

    // ---- Symbols (CBuildSymbols.cpp) --------------------------------------------------------

    // Where a function is defined: its file (empty when there is no such function, the outs
    // untouched), its lowest zero-based line and lowest code address, its start address and the
    // words its scalar stack parameters take.
    std::string FindSymbolDefinition(const std::string& name, int32_t& line, uint32_t& address,
                                     uint32_t* startAddress = nullptr, int32_t* parameterWords = nullptr) const;
    // The value of a symbol seen from a source line, its type's short code in typeCode;
    // UnknownValue when the symbol is not known there.
    uint32_t LookupSymbolAddress(const std::string& file, int32_t line, const std::string& text,
                                 std::string& typeCode) const;
    // The editor's Go To Definition: opens the function's file and selects the line above its
    // first line with code.
    void GotoSymbolDefinition(const std::string& name);

    // ---- Kyv breakpoints (CBuildBreakpoints.cpp) --------------------------------------------

    // Removes the breakpoints on lines without code, with one warning box that lists them, and
    // moves the others to their line's first address.
    void ValidateBreakpoints();
    // Gives every breakpoint the listing line of its source line, where it has one now.
    void RelocateBreakpoints();
    // The toggle-breakpoint command: enabled on a line of the active view with code.
    bool OnUpdateToggleKyvBreakpoint();
    bool OnUpdateRemoveAllKyvBreakpoints() const;
    void OnRemoveAllKyvBreakpoints();

    // ---- Wyx programs (CBuildWyxProgram.cpp) ------------------------------------------------

    // The active view shows the source or the listing of a Wyx program; file is that source.
    bool GetActiveWyxSource(std::string& file);
    // Copies the selected Wyx program from the Kyv image in target memory into the selected
    // core. False when nothing could be loaded.
    bool LoadWyxProgram();
    // Shows the position of the selected core's program in its source or listing.
    bool ShowWyxLocation();

private:
    bool ResolveListingLine(SourceLocationList& locations, int32_t line);
    bool ReadDebugFile(const std::string& path, const std::string& projectFolder);
    void RefillFunctionList();
    void ShowWarnings(const std::vector<std::string>& warnings);

    PromptIf& prompt_;
    LineDatabase& lines_;
    DebugInfoViewsIf* views_ = nullptr;
    ListingTableReaderIf* listingReader_ = nullptr;
    std::function<void(const std::string&)> debugOutput_;
    CBuildDebuggerServices services_;
    MapFileReader map_;
    DebugInfo info_;
    bool loaded_ = false;
    bool wyxPresent_ = false;
    CallStackEntries callStack_;
    std::vector<FunctionListEntry> functionList_;
    std::string lastError_;
};

} // namespace qor

// The debugger's state that the build pane owns: the map of the last link, the debug
// information and the flag that says it is loaded, the run-time entries the call stack unwinds
// through and the function list behind the pane's function selector. The line database belongs
// to the main frame and is lent.
#pragma once
#include "build/MapFileReader.h"
#include "debug/info/DebugInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class DebugInfoViewsIf;
class LineDatabase;
class ListingTableReaderIf;
class PromptIf;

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

class CBuild {
public:
    CBuild(PromptIf& prompt, LineDatabase& lines);
    CBuild(const CBuild&) = delete;
    CBuild& operator=(const CBuild&) = delete;

    void SetViews(DebugInfoViewsIf* views) { views_ = views; }
    void SetListingTableReader(ListingTableReaderIf* reader) { listingReader_ = reader; }
    // Where grammar errors of the debug file go (the debugger output); never to the user.
    void SetDebugOutput(std::function<void(const std::string&)> output) { debugOutput_ = std::move(output); }

    // Reads the map, then (unless the information is loaded) the debug file into the debug
    // information and the line database, and refills the function list. True when the map was
    // read; false when the map or the debug file could not be read (LastError says why).
    // Warnings about the debug file's structure are shown together in one box at the end.
    bool LoadDebugFile(const DebugFileLocation& location);

    // Cleared by every build, project load and new project, so that the next load reads again.
    void ClearDebugInfoLoaded() { loaded_ = false; }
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

private:
    bool ReadDebugFile(const std::string& path, const std::string& projectFolder);
    void RefillFunctionList();
    void ShowWarnings(const std::vector<std::string>& warnings);

    PromptIf& prompt_;
    LineDatabase& lines_;
    DebugInfoViewsIf* views_ = nullptr;
    ListingTableReaderIf* listingReader_ = nullptr;
    std::function<void(const std::string&)> debugOutput_;
    MapFileReader map_;
    DebugInfo info_;
    bool loaded_ = false;
    bool wyxPresent_ = false;
    CallStackEntries callStack_;
    std::vector<FunctionListEntry> functionList_;
    std::string lastError_;
};

} // namespace qor

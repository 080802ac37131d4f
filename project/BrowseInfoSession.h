// Saving and restoring a stand-alone assembler program's browse information: the IDE's state
// goes into a BrowseInfo record and from there into the ".dap" file, and back. The debugger, the
// watch lists and the panes sit above the project model, so each is a small interface here that
// the frame implements; the program symbol directory and the frame's record of the program are
// handed in directly.
#pragma once
#include "common/TargetProfile.h"
#include "platform/DocumentsIf.h"
#include "platform/Prompt.h"
#include "project/BrowseInfo.h"
#include "project/ProjectServices.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The debugger's breakpoints and debug information.
class BrowseDebuggerIf {
public:
    virtual ~BrowseDebuggerIf() = default;
    virtual void ClearDebugInfo() = 0;
    // Deletes every Kyv breakpoint without touching the target.
    virtual void ClearKyvBreakpoints() = 0;
    // Adds a Kyv breakpoint by address and listing line, without writing to the target.
    virtual void AddListingBreakpoint(int32_t address, int32_t listingLine) = 0;
    virtual std::vector<BrowseBreakpoint> KyvBreakpoints() const = 0;
    // The source file and line of the breakpoint at that position of KyvBreakpoints().
    virtual void SetKyvBreakpointSource(size_t index, const std::string& file, int32_t line) = 0;
    virtual void ClearWyxBreakpoints() = 0;
    // Registers a Wyx program with the Wyx breakpoint store; -1 for both when it has no
    // signature symbol.
    virtual void RegisterWyxProgram(const std::string& name, int32_t signatureValue, int32_t signatureKind) = 0;
    // Works out the Wyx breakpoints again against the program just loaded.
    virtual void ValidateWyxBreakpoints() = 0;
    virtual void RestoreBreakpointMarkers() = 0;
};

// The two watch lists: 0 the first, 1 the second.
class BrowseWatchListsIf {
public:
    virtual ~BrowseWatchListsIf() = default;
    virtual void Clear() = 0;
    virtual void Add(int list, const std::string& expression) = 0;
    virtual std::vector<std::string> Expressions(int list) const = 0;
};

// The output pane, the editor windows and the document tags.
class BrowsePanesIf {
public:
    virtual ~BrowsePanesIf() = default;
    virtual void ClearBuildOutput() = 0;
    virtual void AppendBuildLine(const std::string& line) = 0;
    virtual std::vector<std::string> BuildLines() const = 0;
    virtual int CountBuildErrors() const = 0;
    virtual void ClearTags() = 0;
    // The editor windows from the top of the window order down, with full paths.
    virtual std::vector<ProjectWindow> OpenWindows() const = 0;
    // Sets the selection of the document's first view and scrolls it to the line.
    virtual void SetWindowPosition(const std::string& path, int32_t selectionStart, int32_t selectionEnd,
                                   int32_t firstVisibleLine) = 0;
    virtual void ShowTargetProfile(const std::string& profileText) = 0;
    virtual void ShowCurrentConfig() = 0;
    // Switches the trace view of the output pane off.
    virtual void HideTraceTab() = 0;
};

struct BrowseInfoServices {
    PromptIf& prompt;
    DocumentsIf& documents;
    BrowseDebuggerIf& debugger;
    BrowseWatchListsIf& watches;
    BrowsePanesIf& panes;
};

// What the frame keeps of the stand-alone program besides the symbol directory.
struct AssemblerProgramState {
    std::string projectFolder; // absolute
    std::string baseName;      // the assembler source's name without extension
    TargetProfile profile;
    std::string xdataSymbol; // the program symbol that gives the XDATA page; empty for none
    std::array<int32_t, BrowseLayoutFigures> layout{};
};

// The record of the current state: windows of the program's module sources and of its linked
// listing only.
BrowseInfo CaptureBrowseInfo(const AssemblerProgramState& state, const ProgramSymbolDirectory& directory,
                             const BrowseInfoServices& services);
// Writes the file anew (through a temporary file); false when it cannot be written, and then
// the old file is kept.
bool SaveBrowseInfo(const std::string& path, const AssemblerProgramState& state,
                    const ProgramSymbolDirectory& directory, const BrowseInfoServices& services);

// Clears the debugger state and, when the file can be read, restores what it holds. False
// (with the state cleared) when it cannot be read. A file cut short before "[END]" keeps
// what it restored, but the breakpoints are not resolved again, no signature is checked and
// the panes are not updated.
bool LoadBrowseInfo(const std::string& path, AssemblerProgramState& state, ProgramSymbolDirectory& directory,
                    const BrowseInfoServices& services);
// The same for a record read already.
void ApplyBrowseInfo(const BrowseInfo& info, AssemblerProgramState& state, ProgramSymbolDirectory& directory,
                     const BrowseInfoServices& services);

// Each Wyx program of the directory (once for a run of modules of one program) is registered
// with the Wyx breakpoint store with its "$SIGNATURE" symbol; a program without one gets a
// warning unless the build output holds errors.
void CheckWyxSignatures(const ProgramSymbolDirectory& directory, const BrowseInfoServices& services);

} // namespace qor

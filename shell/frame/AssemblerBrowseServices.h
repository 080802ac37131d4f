// What the browse information of a stand-alone assembler program (".dap") saves from and
// restores into the frame: the Kyv breakpoints, the two watch lists and the output pane of
// assembler projects with its build lines, target profile and trace tab, and the editor windows.
// The frame hands in its parts; tests hand in doubles.
#pragma once
#include "project/BrowseInfoSession.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class ProjectPaneModel;
class TargetBreakpointList;
class WatchTreeModel;

struct AssemblerBrowseParts {
    // The Kyv breakpoints, kept for the program until a debug session takes them.
    TargetBreakpointList& breakpoints;
    ProjectPaneModel& pane;
    // The pane's two watch lists; null leaves one out.
    WatchTreeModel* firstWatch = nullptr;
    WatchTreeModel* secondWatch = nullptr;
    // Forgets the loaded debug information, so that the next session reads it again.
    std::function<void()> clearDebugInfo{};
    std::function<void()> restoreBreakpointMarkers{};
    std::function<std::vector<ProjectWindow>()> openWindows{};
    std::function<void()> clearTags{};
    std::function<void(const std::string& path, int32_t selectionStart, int32_t selectionEnd, int32_t firstVisibleLine)>
        setWindowPosition{};
    // The program's target profile became the frame's.
    std::function<void(const std::string& profileText)> targetProfileRead{};
};

class AssemblerBrowseServices : public BrowseDebuggerIf, public BrowseWatchListsIf, public BrowsePanesIf {
public:
    explicit AssemblerBrowseServices(AssemblerBrowseParts parts) : parts_(std::move(parts)) {}

    // BrowseDebuggerIf. The frame keeps no Wyx breakpoints of its own: the Wyx breakpoint
    // store belongs to the debug session, so the Wyx calls have nothing to act on here.
    void ClearDebugInfo() override;
    void ClearKyvBreakpoints() override;
    void AddListingBreakpoint(int32_t address, int32_t listingLine) override;
    std::vector<BrowseBreakpoint> KyvBreakpoints() const override;
    void SetKyvBreakpointSource(size_t index, const std::string& file, int32_t line) override;
    void ClearWyxBreakpoints() override {}
    void RegisterWyxProgram(const std::string&, int32_t, int32_t) override {}
    void ValidateWyxBreakpoints() override {}
    void RestoreBreakpointMarkers() override;

    // BrowseWatchListsIf: list 0 the first, 1 the second.
    void Clear() override;
    void Add(int list, const std::string& expression) override;
    std::vector<std::string> Expressions(int list) const override;

    // BrowsePanesIf
    void ClearBuildOutput() override;
    void AppendBuildLine(const std::string& line) override;
    std::vector<std::string> BuildLines() const override;
    int CountBuildErrors() const override;
    void ClearTags() override;
    std::vector<ProjectWindow> OpenWindows() const override;
    void SetWindowPosition(const std::string& path, int32_t selectionStart, int32_t selectionEnd,
                           int32_t firstVisibleLine) override;
    void ShowTargetProfile(const std::string& profileText) override;
    // An assembler project has no configurations to name.
    void ShowCurrentConfig() override {}
    void HideTraceTab() override;

private:
    WatchTreeModel* List(int list) const { return list == 1 ? parts_.secondWatch : parts_.firstWatch; }

    AssemblerBrowseParts parts_;
};

} // namespace qor

// The stand-alone assembler project as the main frame holds it: the project itself
// (debug/listing/AssemblerProject.h) over the frame's host, the browse-information services of
// its ".dap", the program's Kyv breakpoints, and the output pane of assembler projects, which
// shows the program's symbols when the project opens and its build output after each build.
#pragma once
#include "debug/listing/AssemblerProject.h"
#include "debug/target/TargetBreakpointList.h"
#include "shell/frame/AssemblerBrowseServices.h"
#include "shell/frame/AssemblerProjectHost.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class BuildServiceIf;
class DocumentsIf;
class FrameProjectIf;
class ProgramSymbolDirectory;
class ProjectPaneModel;
class PromptIf;
class WatchTreeModel;
struct StandaloneResult;

struct FrameAssemblerProjectParts {
    FrameProjectIf& project;
    BuildServiceIf& build;
    PromptIf& prompt;
    DocumentsIf& documents;
    ProgramSymbolDirectory& directory;
    ProjectPaneModel& pane;
    WatchTreeModel* firstWatch = nullptr;
    WatchTreeModel* secondWatch = nullptr;
    // The frame's target profile, and a program's profile read from its browse information.
    std::function<TargetProfile()> targetProfile{};
    std::function<void(const std::string& profileText)> targetProfileRead{};
    // Shows or hides the output pane of assembler projects.
    std::function<void(bool shown)> showPane{};
    std::function<void()> forgetLocatedView{};
    std::function<void()> resetTitle{};
    std::function<void()> clearDebugInfo{};
    std::function<void()> restoreBreakpointMarkers{};
    std::function<void()> clearTags{};
    std::function<std::vector<ProjectWindow>()> openWindows{};
    std::function<void(const std::string& path, int32_t selectionStart, int32_t selectionEnd, int32_t firstVisibleLine)>
        setWindowPosition{};
};

class FrameAssemblerProject {
public:
    explicit FrameAssemblerProject(const FrameAssemblerProjectParts& parts);
    FrameAssemblerProject(const FrameAssemblerProject&) = delete;
    FrameAssemblerProject& operator=(const FrameAssemblerProject&) = delete;

    AssemblerProject& Program() { return program_; }
    // What the stand-alone build writes the program's first browse information through.
    const StandaloneBrowse* Browse() const { return host_.Browse(); }
    TargetBreakpointList& Breakpoints() { return breakpoints_; }

    // A stand-alone build ended: the output pane shows the program's symbols and, on its Build
    // tab, the build's lines.
    void ProgramBuilt(const StandaloneResult& result);

private:
    ProjectPaneModel& pane_;
    std::function<void(bool shown)> showPane_;
    TargetBreakpointList breakpoints_;
    AssemblerBrowseServices browse_;
    BrowseInfoServices services_;
    AssemblerProjectHost host_;
    AssemblerProject program_;
};

} // namespace qor

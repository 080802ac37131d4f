// What the project load and save reach in the frame: the editor tabs (restored windows, their
// recently-used order and selections), the two editor tags, the build pane with the project tree, the
// embedded-image check, the watch expressions (for the watch list), and, until the debugger and
// device programming are part of the program, the breakpoints and traps kept as the project file
// holds them.
#pragma once
#include "buildsys/FirmwareImageCheck.h"
#include "debugviews/ProjectWatchList.h"
#include "programmer/ProgrammerBoardList.h"
#include "project/HeadlessProjectServices.h"
#include "project/ProjectModel.h"
#include "shell/frame/SessionKeptBreakpoints.h"
#include "shell/frame/TargetToolCommands.h"
#include "shell/wx/app/FrameDocuments.h"

#include <functional>
#include <memory>
namespace qor {

class CBuildPane;
class CQorProjectTree;

class FrameProjectServices : public ProjectWindowsIf, public ProjectPaneIf {
public:
    FrameProjectServices(wxWindow* frame, FrameDocuments& sources, WxDocumentRegistry& tabs, CBuildPane& pane,
                         ProjectModel& model, PromptIf& prompt, SettingsStore& profile,
                         const std::string& configFolder);

    ProjectServices& Services() { return services_; }
    // The frame's text histories, which the project file keeps.
    TextHistories& Histories() { return histories_; }
    // The project's watch expressions, kept until the frame attaches its watch list.
    ProjectWatchList& Watches() { return watches_; }
    // The process's board list: the open project's .bdl files, then the configuration folder's.
    ProgrammerBoardList& Boards() { return boards_; }
    // The project's trap configuration, which the project file keeps.
    TrapSettings& Traps() { return debugger_.traps; }
    // The debugger a project load reads and drops the debug information through.
    void SetDebugger(DebuggerServiceIf* debugger) { debugger_.debugger = debugger; }
    // The Kyv breakpoints the project file reads and writes.
    SessionKeptBreakpoints& Breakpoints() { return breakpoints_; }

    // ProjectWindowsIf
    void BeginRestore() override;
    void EndRestore() override;
    void Restored(const std::string& path, int32_t anchor, int32_t caret) override;
    std::vector<ProjectWindow> OpenWindows() const override;

    // ProjectPaneIf
    void ShowProjectName(const std::string& name) override;
    void FillProjectTree() override;
    void ClearBuildOutput() override;
    void ShowInfoRootPage() override;
    void ShowCurrentConfig(const std::string& name) override;
    void ShowTargetProfile(const std::string&) override {}

    // The tree's items as lines, indented two blanks per level, for the scripted-run report.
    std::vector<std::string> DescribeTree() const;
    // The item selected in the tree window, where new files go; null without one.
    const CProjectTree::Item* SelectedTreeItem() const;

    // The tree's keys that change what the build would link ('<', '>', Shift+Del) delete the
    // project's HEX file through this.
    std::function<void()> deleteHexFile;
    // Asked after a double click in the project tree opened a file: the editor takes the focus.
    std::function<void()> focusEditor;

private:
    wxWindow* frame_;
    FrameDocuments& sources_;
    WxDocumentRegistry& tabs_;
    CBuildPane& pane_;
    ProjectModel& model_;
    CQorProjectTree* tree_ = nullptr;
    DiskFolderProbe files_;
    ProgrammerBoardList boards_;
    FirmwareImageCheck images_;
    ProjectDocumentTags tags_{sources_.TagA(), sources_.TagB()};
    SessionKeptBreakpoints breakpoints_;
    ProjectWatchList watches_;
    TrapKeepingDebuggerState debugger_;
    TextHistories histories_;
    ProjectServices services_;
};

} // namespace qor

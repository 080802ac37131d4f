// The build pane's window: the project and configuration names, the function selector, the
// "Hex" box and "Watch Refresh" button above one notebook whose tabs are "Project", "Build",
// "Watch", "Call Stack", "Find in Files", "Info" and, while trace is in use, "Trace". A thin view
// over BuildPaneModel: its events go to the model, which decides what they do. The Build tab's
// list is the build log's list box: lines appear (and the list repaints) as the build appends
// them, since the build runs on this thread. The pane's controls are made on first need (a call
// that shows or fills them, or MakeControls when the pane first shows): the frame's build pane
// stays hidden until a project opens, and its controls cost a tenth of the program's start.
#pragma once
#include "buildsys/BuildList.h"
#include "buildsys/CallStackFrame.h"
#include "debugviews/HtmlTemplateWriter.h"
#include "shell/buildpane/BuildPaneModel.h"
#include "shell/buildpane/TraceFilterMenu.h"
#include "shell/services/MainFrameServices.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/panel.h>

class wxBookCtrlEvent;
class wxCheckBox;
class wxComboBox;
class wxContextMenuEvent;
class wxDropFilesEvent;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxTextCtrl;

namespace qor {

class CMarkdownComponent;
class FileChooserIf;
class QorTrace;
class TracePane;

// The list box of the Build tab as the build log sees it.
class WxBuildList : public BuildListIf {
public:
    explicit WxBuildList(wxListBox& list) : list_(list) {}
    void ResetContent() override;
    void AppendAndShow(std::string_view text) override;
    int Count() const override;
    std::string ItemText(int index) const override;
    int Selection() const override;
    void Select(int index) override;
    void Repaint() override;

private:
    wxListBox& list_;
};

class CBuildPane : public wxPanel, public BuildListOwnerIf, public BuildPaneViewIf {
public:
    // `project` and `prompt` serve dropped files; the model is the pane's for its whole life.
    CBuildPane(wxWindow* parent, BuildPaneHostIf& host, PromptIf& prompt, LineDatabase& lines, FrameProjectIf& project);
    ~CBuildPane() override;

    BuildPaneModel& Model() { return model_; }
    // Makes the controls once; what the model and the setters below were told before is in
    // them then (the tab chosen, the trace engine), and the calls WhenMade holds run.
    void MakeControls();
    // `run` goes on the controls: now when they are made, else just after they are.
    void WhenMade(std::function<void()> run);
    // The accessors of the controls make them.
    // The page of the "Project" tab, where the project tree goes.
    wxPanel& ProjectPage() {
        MakeControls();
        return *projectPage_;
    }
    // The page of the "Watch" tab, where the watch list goes.
    wxPanel& WatchPage() {
        MakeControls();
        return *watchPage_;
    }
    wxListBox& BuildListBox() {
        MakeControls();
        return *buildList_;
    }
    CMarkdownComponent& InfoViewer() {
        MakeControls();
        return *info_;
    }
    wxNotebook& Tabs() {
        MakeControls();
        return *tabs_;
    }

    void ShowProjectName(const std::string& name);
    void ShowCurrentConfig(const std::string& name);
    // The "Trace" tab comes and goes with the project's trace setting.
    void ShowTraceTabPage(bool shown);

    // The board list is read again after a board-definitions file was dropped.
    std::function<void()> loadBoardDefinitions;
    // The Kyv run state: the Trace tab's filter menu and its enable box follow it.
    std::function<int()> kyvRunState;
    // The Call Stack tab: the stack unwound again when the tab is chosen, its rows (none without
    // a halted core), a click on one of them, which switches the debugger to that frame, and
    // "Save stack to file..." with the project's name.
    std::function<void()> unwindCallStack;
    std::function<std::vector<CallStackRow>()> callStackRows;
    // False when the row cannot be chosen: its highlight is taken away again.
    std::function<bool(size_t row)> callStackRowChosen;
    std::function<void(FileChooserIf& chooser, const std::string& projectName)> saveCallStack;

    // The Call Stack tab's list, filled from callStackRows while its tab is current.
    wxListCtrl& CallStackList() {
        MakeControls();
        return *callStack_;
    }
    void FillCallStackList();
    // "Save stack to file...": the rows as an HTML page in the project folder.
    void SaveCallStack();
    // "Save trace to file...": the Trace page's rows as an HTML page in the project folder.
    void SaveTrace();
    // The trace engine whose lines the Trace page lists: its enable and hold boxes, "Clear
    // Buffer" and the list, whose row click opens the statement's source line. Null takes the
    // page's contents away; the engine must outlive the pane or be detached first.
    void AttachTrace(QorTrace* trace);
    // The Trace page while an engine is attached and the controls are made (the frame's timer
    // drains its list), else null.
    TracePane* Trace() { return trace_; }

    // BuildListOwnerIf
    BuildListIf* FindList(int controlId) override;
    // BuildPaneViewIf
    void SelectTab(BuildPaneTab tab) override;
    void FillFunctionSelector(const std::vector<std::string>& names, std::string_view selected) override;
    void ShowInfoRootPage() override;
    void FillFindResults(const std::vector<std::string>& lines, int selection) override;

private:
    int PageIndexOf(BuildPaneTab tab) const;
    void AcceptDrops();
    void MakeTracePane();
    void OnTabChanged(wxBookCtrlEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnCallStackRowClicked(wxListEvent& event);
    // The Trace page's rows as its list shows them; none without an engine.
    ListRows TraceListRows() const;

    PromptIf& prompt_;
    FrameProjectIf& project_;
    BuildPaneModel model_;
    wxTextCtrl* projectName_ = nullptr;
    wxTextCtrl* configName_ = nullptr;
    wxComboBox* functions_ = nullptr;
    wxCheckBox* hex_ = nullptr;
    wxNotebook* tabs_ = nullptr;
    wxPanel* watchPage_ = nullptr;
    wxPanel* projectPage_ = nullptr;
    wxListBox* buildList_ = nullptr;
    wxListBox* findList_ = nullptr;
    CMarkdownComponent* info_ = nullptr;
    wxPanel* tracePage_ = nullptr;
    wxListCtrl* callStack_ = nullptr;
    QorTrace* traceEngine_ = nullptr;
    TracePane* trace_ = nullptr;
    std::unique_ptr<WxBuildList> buildListView_;
    bool filling_ = false;
    bool acceptingDrops_ = false;
    std::vector<std::function<void()>> whenMade_;
};

} // namespace qor

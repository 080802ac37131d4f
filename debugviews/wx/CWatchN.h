// The output pane of assembler projects, "Assembly Project / Debug": project name, target
// profile, symbol choice, "Hex", XDATA page and "Watch Refresh" above the tabs "Project",
// "Build", "Watch", "Find in Files" and, while trace is in use, "Trace". The tab strip only
// chooses what the area below it shows: the list box of the project, build and find lines, the
// two watch lists "WATCH1" and "WATCH2", or the trace list with its controls. A thin view over
// ProjectPaneModel, which decides what every event does.
#pragma once
#include "debugviews/ProjectPaneModel.h"

#include <functional>
#include <wx/panel.h>

class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;

namespace qor {

class CSymbolListView;
class FileChooserIf;
class QorTrace;
class TraceListModel;
class TraceListView;

class CWatchN : public wxPanel {
public:
    // Control ids of the pane's template.
    enum : int {
        ProjectNameId = 1001,
        XdataPageId = 1002,
        XdataValueId = 1003,
        SymbolsId = 1124,
        ListBoxId = 1144,
        Watch1Id = ProjectPaneModel::Watch1Id,
        Watch2Id = ProjectPaneModel::Watch2Id,
        TabsId = 1149,
        HexId = 1151,
        Watch1LabelId = 1247,
        Watch2LabelId = 1248,
        TraceOnId = 1277,
        TraceClearId = 1278,
        TraceGroupId = 1279,
        TracePauseId = 1305,
        WatchRefreshId = 1469,
        TargetProfileId = 3201,
        TraceListId = 3202,
    };
    static constexpr int SaveTraceCommand = 32879;

    // The watch lists belong to the caller and outlive the pane; `chooser` asks where a trace
    // page goes.
    CWatchN(wxWindow* parent, ProjectPaneModel& model, WatchTreeModel& watch1, WatchTreeModel& watch2,
            FileChooserIf& chooser);
    ~CWatchN() override;

    ProjectPaneModel& Model() { return model_; }
    // The controls follow the model again.
    void Sync();

    // "ON" is enabled only while this says a debug session can trace (the target halted).
    std::function<bool()> traceAllowed;
    // The trace component's handling of "ON", "Pause" and "Clear Buffer".
    std::function<void(bool on)> traceEnabled;
    std::function<void(bool hold)> tracePaused;
    std::function<void()> traceCleared;

    // The trace list becomes a view of the trace engine's rows; null before.
    void AttachTrace(QorTrace& trace, TraceListModel& rows);
    TraceListView* TraceView() { return traceView_; }

private:
    void OnTabChanged(wxBookCtrlEvent& event);
    void OnListDoubleClick(wxCommandEvent& event);
    void OnSymbolChosen(wxCommandEvent& event);
    void OnXdataFocusLost(wxFocusEvent& event);
    void OnTraceContextMenu(wxListEvent& event);
    void OnUpdateTraceOn(wxUpdateUIEvent& event);
    void SyncTabs();
    void BindTraceList();

    ProjectPaneModel& model_;
    FileChooserIf& chooser_;
    wxTextCtrl* projectName_ = nullptr;
    wxTextCtrl* targetProfile_ = nullptr;
    wxChoice* symbols_ = nullptr;
    wxCheckBox* hex_ = nullptr;
    wxStaticText* xdataLabel_ = nullptr;
    wxTextCtrl* xdataPage_ = nullptr;
    wxTextCtrl* xdataValue_ = nullptr;
    wxNotebook* tabs_ = nullptr;
    wxListBox* list_ = nullptr;
    wxPanel* watchArea_ = nullptr;
    CSymbolListView* watch1_ = nullptr;
    CSymbolListView* watch2_ = nullptr;
    wxPanel* traceArea_ = nullptr;
    wxListCtrl* traceList_ = nullptr;
    TraceListView* traceView_ = nullptr;
    bool syncing_ = false;
};

} // namespace qor

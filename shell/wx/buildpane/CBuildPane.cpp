/*
 * Puts the build pane's controls on screen as a view over model_: build lines, find results and
 * function choices go to the model, and its calls come back to fill the controls. Only the bare
 * panel exists until MakeControls, which the setters and fillers call themselves, while work given
 * to WhenMade waits for it. The Trace page is made with the others but joins the notebook only
 * while shown, and its list exists only while an engine is attached. Call stack and run state come
 * through the public std::function members, which may be empty and are tested before each call.
 */
#include "shell/wx/buildpane/CBuildPane.h"

#include "debugviews/CDumpTrace.h"
#include "debugviews/wx/TracePane.h"
#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxFileChooser.h"
#include "platform/wx/WxText.h"
#include "shell/buildpane/DroppedFiles.h"
#include "shell/buildpane/TraceStatementRows.h"
#include "shell/wx/markdown/CMarkdownComponent.h"
#include "shell/wx/menus/WxPopupMenu.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {
namespace {

// The control ids the pane's controls have always had.
constexpr int ProjectNameId = 1001;
constexpr int FunctionSelectorId = 1124;
constexpr int TabControlId = 1149;
constexpr int HexBoxId = 1151;
constexpr int WatchRefreshId = 1469;
constexpr int InfoViewerId = 1480;
constexpr int ConfigNameId = 3101;
constexpr int SaveStackCommand = 32907;
constexpr int CallStackListId = 1150;
struct ListColumn {
    const char* title;
    int width;
};
// FillCallStackList writes its cells by number, 0 to 3, in this order.
const ListColumn CallStackColumns[] = {{"Stack", 60}, {"Addr", 60}, {"Module", 180}, {"Function", 350}};

// Listed in page order, which must also be the order of BuildPaneTab: PageIndexOf casts the tab to
// a page index, and ShowTraceTabPage looks up its title the same way.
const char* const TabTitles[] = {"Project", "Build", "Watch", "Call Stack", "Find in Files", "Info", "Trace"};

} // namespace

void WxBuildList::ResetContent() {
    list_.Clear();
}

// The build runs on this thread without a message loop: the list is drawn at once, scrolled so
// that its last line (at the end, the build's result) is in view.
void WxBuildList::AppendAndShow(std::string_view text) {
    const int index = list_.Append(ToWx(text));
    list_.EnsureVisible(index);
    list_.Update();
}

int WxBuildList::Count() const {
    return static_cast<int>(list_.GetCount());
}

std::string WxBuildList::ItemText(int index) const {
    return FromWx(list_.GetString(static_cast<unsigned>(index)));
}

int WxBuildList::Selection() const {
    const int selection = list_.GetSelection();
    return selection == wxNOT_FOUND ? -1 : selection;
}

// An index outside the list clears the selection instead of failing: with five lines, 4 selects
// the last, while 5 and -1 select none.
void WxBuildList::Select(int index) {
    if (index < 0 || index >= Count()) {
        list_.SetSelection(wxNOT_FOUND);
        return;
    }
    list_.SetSelection(index);
    list_.EnsureVisible(index);
}

void WxBuildList::Repaint() {
    list_.Refresh();
    // Refresh only marks the list as stale; Update draws it before control returns to the build.
    list_.Update();
}

CBuildPane::CBuildPane(wxWindow* parent, BuildPaneHostIf& host, PromptIf& prompt, LineDatabase& lines,
                       FrameProjectIf& project)
    : wxPanel(parent, wxID_ANY), prompt_(prompt), project_(project), model_(host, prompt, lines) {
    // The model gets its view while no control exists yet, so each view method has to make the
    // controls itself before it touches one.
    model_.AttachView(this);
    AcceptDrops();
    Bind(wxEVT_CONTEXT_MENU, &CBuildPane::OnContextMenu, this);
    Bind(wxEVT_DROP_FILES, &CBuildPane::OnDropFiles, this);
    // Bound on the pane by id, before the button exists: command events climb from a child to its
    // parent.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { model_.RefreshDebugViews(false); }, WatchRefreshId);
    // The pop-up menus carry the commands under their wx ids.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SaveCallStack(); }, ToWxId(SaveStackCommand));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SaveTrace(); }, ToWxId(TraceMenuId::SaveTrace));
}

// Builds everything in one go: the top row, the notebook's pages, then the event handlers, the
// trace list if an engine waits, and last the calls held by WhenMade.
void CBuildPane::MakeControls() {
    // A set tabs_ marks the controls as made, so repeated calls cost nothing, and calls from the
    // held functions below return at once.
    if (tabs_)
        return;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto label = [this, top](const char* text) {
        top->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    };
    label("Project:");
    projectName_ = new wxTextCtrl(this, ProjectNameId, wxString(), wxDefaultPosition, wxSize(140, -1), wxTE_READONLY);
    top->Add(projectName_, 0, wxALIGN_CENTER_VERTICAL);
    label("Config:");
    configName_ = new wxTextCtrl(this, ConfigNameId, wxString(), wxDefaultPosition, wxSize(100, -1), wxTE_READONLY);
    top->Add(configName_, 0, wxALIGN_CENTER_VERTICAL);
    label("Functions");
    functions_ = new wxComboBox(this, FunctionSelectorId, wxString(), wxDefaultPosition, wxSize(180, -1), 0, nullptr,
                                wxCB_DROPDOWN | wxCB_SORT);
    top->Add(functions_, 0, wxALIGN_CENTER_VERTICAL);
    hex_ = new wxCheckBox(this, HexBoxId, "Hex");
    // Setting the box from code sends no event, so the model is not toggled by this.
    hex_->SetValue(true);
    top->Add(hex_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    top->Add(new wxButton(this, WatchRefreshId, "Watch Refresh"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);

    tabs_ = new wxNotebook(this, TabControlId);
    projectPage_ = new wxPanel(tabs_, wxID_ANY);
    projectPage_->SetSizer(new wxBoxSizer(wxVERTICAL));
    // The list scrolls sideways as far as its longest line reaches.
    buildList_ = new wxListBox(tabs_, BuildListControlId, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB);
    buildListView_ = std::make_unique<WxBuildList>(*buildList_);
    info_ = new CMarkdownComponent(tabs_, InfoViewerId);
    // The frame puts the watch list on its page.
    watchPage_ = new wxPanel(tabs_);
    watchPage_->SetSizer(new wxBoxSizer(wxVERTICAL));
    callStack_ = new wxListCtrl(tabs_, CallStackListId, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    for (size_t i = 0; i < std::size(CallStackColumns); ++i)
        callStack_->InsertColumn(static_cast<long>(i), CallStackColumns[i].title, wxLIST_FORMAT_LEFT,
                                 CallStackColumns[i].width);
    findList_ = new wxListBox(tabs_, FindListControlId, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB);
    wxWindow* pages[] = {projectPage_, buildList_, watchPage_, callStack_, findList_, info_};
    for (size_t i = 0; i < std::size(pages); ++i)
        tabs_->AddPage(pages[i], TabTitles[i], i == 0);
    tracePage_ = new wxPanel(tabs_);
    tracePage_->SetSizer(new wxBoxSizer(wxVERTICAL));
    // Still a child of the notebook but not one of its pages, so it must stay hidden until
    // ShowTraceTabPage adds it.
    tracePage_->Hide();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 4);
    column->Add(tabs_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    SetSizer(column);

    // Bound after the pages are in, so that adding and selecting the first page does not reach the
    // model as a choice of the user.
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CBuildPane::OnTabChanged, this);
    buildList_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { model_.OpenSelectedBuildLine(); });
    findList_->Bind(wxEVT_LISTBOX_DCLICK,
                    [this](wxCommandEvent&) { model_.OpenFindResult(findList_->GetSelection()); });
    hex_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { model_.ToggleHex(); });
    functions_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        if (!filling_)
            model_.FunctionChosen(FromWx(functions_->GetValue()));
    });
    callStack_->Bind(wxEVT_LIST_ITEM_SELECTED, &CBuildPane::OnCallStackRowClicked, this);
    // An engine attached before the controls were made gets its page's list now.
    if (traceEngine_)
        MakeTracePane();
    Layout();
    std::vector<std::function<void()>> made;
    // The held calls are moved out first, so each runs once and what it captured is released at
    // the end. By now tabs_ is set, so a WhenMade inside one of them runs straight away and does
    // not touch the list being walked.
    made.swap(whenMade_);
    for (const std::function<void()>& run : made)
        run();
}

void CBuildPane::WhenMade(std::function<void()> run) {
    if (tabs_)
        run();
    else
        whenMade_.push_back(std::move(run));
}

// `selection` is a row of `lines`, or wxNOT_FOUND for none. The list is frozen while it is
// refilled, so that a long result does not flicker line by line.
void CBuildPane::FillFindResults(const std::vector<std::string>& lines, int selection) {
    MakeControls();
    findList_->Freeze();
    findList_->Clear();
    for (const std::string& line : lines)
        findList_->Append(ToWx(line));
    findList_->SetSelection(selection);
    findList_->Thaw();
}

void CBuildPane::FillCallStackList() {
    // Tested before MakeControls, so that a refresh for a tab nobody sees does not build the pane.
    // OnTabChanged calls this again when the tab comes to the front.
    if (model_.Tab() != BuildPaneTab::CallStack)
        return;
    MakeControls();
    callStack_->DeleteAllItems();
    // Without a source of rows the list is left empty, not showing an old stack.
    if (!callStackRows)
        return;
    const std::vector<CallStackRow> rows = callStackRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long row = callStack_->InsertItem(static_cast<long>(i), ToWx(rows[i].stack));
        callStack_->SetItem(row, 1, ToWx(rows[i].address));
        callStack_->SetItem(row, 2, ToWx(rows[i].module));
        callStack_->SetItem(row, 3, ToWx(rows[i].function));
    }
}

void CBuildPane::OnCallStackRowClicked(wxListEvent& event) {
    if (event.GetIndex() < 0 || !callStackRowChosen)
        return;
    // A row the session cannot switch to must not look chosen: the list would then stand for a
    // frame the chip and the source view do not show.
    if (!callStackRowChosen(static_cast<size_t>(event.GetIndex())))
        callStack_->SetItemState(event.GetIndex(), 0, wxLIST_STATE_SELECTED);
}

void CBuildPane::SaveCallStack() {
    MakeControls();
    WxFileChooser chooser(this);
    if (saveCallStack)
        saveCallStack(chooser, FromWx(projectName_->GetValue()));
}

void CBuildPane::SaveTrace() {
    MakeControls();
    WxFileChooser chooser(this);
    CDumpTrace(TraceColumnNames())
        .SaveAsHtml(chooser, prompt_, project_.ProjectFolder(), FromWx(projectName_->GetValue()), TraceListRows());
}

// Copies the cells as text, row by row, in the list's own column order. Without a trace list the
// result is empty, and SaveTrace still passes it on.
ListRows CBuildPane::TraceListRows() const {
    ListRows rows;
    if (!trace_)
        return rows;
    const TraceListView& list = trace_->List();
    for (long row = 0; row < list.GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < list.GetColumnCount(); ++column)
            cells.push_back(FromWx(list.GetItemText(row, column)));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The old list goes before the engine is replaced, because it was built on the old engine.
// Attaching the same engine again therefore makes a fresh list, and null leaves the page empty.
void CBuildPane::AttachTrace(QorTrace* trace) {
    if (trace_) {
        trace_->Destroy();
        trace_ = nullptr;
    }
    traceEngine_ = trace;
    // A pane not made yet makes the page's list with its controls.
    if (trace && tabs_)
        MakeTracePane();
}

// Needs an engine and made controls; both callers check for that. The run state is asked for at
// each use, so kyvRunState may be set later: without it, or with a state of 3, the enable box is
// refused, and with 4 it is allowed.
void CBuildPane::MakeTracePane() {
    trace_ = new TracePane(tracePage_, *traceEngine_);
    tracePage_->GetSizer()->Add(trace_, 1, wxEXPAND);
    tracePage_->Layout();
    // The enable box writes the target's FIFO: only a halted, readable core takes it.
    trace_->traceAllowed = [this] { return kyvRunState && kyvRunState() > 3; };
    trace_->List().openSourceLine = [this](const std::string& path, int32_t line) {
        model_.OpenTraceSourceLine(path, line);
    };
}

// A removed Trace page is still a child of the notebook and goes with it.
CBuildPane::~CBuildPane() {
    // Members are destroyed after this body, so the model outlives it briefly and must no longer
    // hold the pane as its view.
    model_.AttachView(nullptr);
}

// Only the build list is handed out, and null answers any other id. The pane keeps ownership of
// the returned object.
BuildListIf* CBuildPane::FindList(int controlId) {
    if (controlId != BuildListControlId)
        return nullptr;
    MakeControls();
    return buildListView_.get();
}

void CBuildPane::ShowProjectName(const std::string& name) {
    MakeControls();
    // ChangeValue, unlike SetValue, sends no text event.
    projectName_->ChangeValue(ToWx(name));
}

void CBuildPane::ShowCurrentConfig(const std::string& name) {
    MakeControls();
    configName_->ChangeValue(ToWx(name));
}

void CBuildPane::ShowTraceTabPage(bool shown) {
    // Lines held back before the tab came (or went) would stay held with no box to release them.
    if (traceEngine_)
        traceEngine_->OnHoldCheckBuildPane(false);
    MakeControls();
    // The page's presence in the notebook is the only record of whether it is shown, so asking
    // twice for the same state changes nothing.
    const int index = tabs_->FindPage(tracePage_);
    // GTK selects no page whose window is hidden.
    if (shown && index == wxNOT_FOUND) {
        tracePage_->Show();
        tabs_->AddPage(tracePage_, TabTitles[static_cast<int>(BuildPaneTab::Trace)]);
    } else if (!shown && index != wxNOT_FOUND)
        tabs_->RemovePage(static_cast<size_t>(index));
}

// Needs made controls. Trace is looked up because it may be absent, which gives wxNOT_FOUND; the
// other pages are never removed, so their index is fixed.
int CBuildPane::PageIndexOf(BuildPaneTab tab) const {
    if (tab == BuildPaneTab::Trace)
        return tabs_->FindPage(tracePage_);
    return static_cast<int>(tab);
}

void CBuildPane::SelectTab(BuildPaneTab tab) {
    MakeControls();
    if (tab == BuildPaneTab::Trace)
        ShowTraceTabPage(true);
    const int index = PageIndexOf(tab);
    // ChangeSelection sends no page-changed event, so OnTabChanged does not run and the model is
    // not told of a choice made from code. That is why the drop setting is brought up to date
    // below.
    if (index != wxNOT_FOUND && tabs_->GetSelection() != index)
        tabs_->ChangeSelection(static_cast<size_t>(index));
    // Lines added while another tab was in front were not scrolled to: the last one shows now.
    if (tab == BuildPaneTab::Build && buildList_->GetCount() > 0)
        buildList_->EnsureVisible(static_cast<int>(buildList_->GetCount()) - 1);
    AcceptDrops();
}

// GTK takes files through a drop target that may be set only once: it changes with the tab.
void CBuildPane::AcceptDrops() {
    const bool accept = model_.AcceptsDroppedFiles();
    if (accept == acceptingDrops_)
        return;
    acceptingDrops_ = accept;
    DragAcceptFiles(accept);
}

void CBuildPane::OnTabChanged(wxBookCtrlEvent& event) {
    event.Skip();
    // Page events climb to parent windows, so one from a notebook inside a page could arrive here
    // and its index would mean another tab.
    if (event.GetEventObject() != tabs_)
        return;
    int index = event.GetSelection();
    if (index >= 0 && tabs_->GetPage(static_cast<size_t>(index)) == tracePage_)
        index = static_cast<int>(BuildPaneTab::Trace);
    // The model learns of the tab first, since the drop setting and the call stack steps below ask
    // it which tab is current.
    model_.TabChosen(index);
    AcceptDrops();
    if (model_.Tab() == BuildPaneTab::CallStack && unwindCallStack)
        unwindCallStack();
    FillCallStackList();
}

void CBuildPane::FillFunctionSelector(const std::vector<std::string>& names, std::string_view selected) {
    MakeControls();
    // Keeps the selector's handler from taking a change made here for the user's choice of a
    // function.
    filling_ = true;
    functions_->Clear();
    for (const std::string& name : names)
        functions_->Append(ToWx(name));
    // The box sorts its entries, so the position in `names` is no use: "main", "init" becomes init
    // 0, main 1. The match is case-sensitive, and a name not found leaves nothing selected.
    const int index = functions_->FindString(ToWx(selected), true);
    if (index != wxNOT_FOUND)
        functions_->SetSelection(index);
    filling_ = false;
}

void CBuildPane::ShowInfoRootPage() {
    MakeControls();
    info_->ClearHistory();
    info_->GenerateDocPage(";ROOT;");
}

void CBuildPane::OnContextMenu(wxContextMenuEvent& event) {
    std::vector<PopupItem> items;
    switch (model_.Tab()) {
    case BuildPaneTab::Trace:
        // Without an engine, a list or a run state the menu is still built, from no statements,
        // selection -1 and state 0.
        items = TraceTabMenu(traceEngine_ ? TraceStatementRows(traceEngine_->Statements())
                                          : std::vector<TraceStatementRow>{},
                             trace_ ? trace_->List().SelectedStatement() : -1, kyvRunState ? kyvRunState() : 0);
        break;
    case BuildPaneTab::CallStack:
        items = {PopupCommand(SaveStackCommand, "Save stack to file...")};
        break;
    default:
        event.Skip();
        return;
    }
    // PopupMenu does not take the menu over and returns once it has closed, so the pointer can
    // free it here. The chosen command arrives at the handlers bound in the constructor.
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(items));
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard has no position, and the default must go through
    // unconverted; a real one is in screen coordinates.
    PopupMenu(menu.get(), at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at));
}

void CBuildPane::OnDropFiles(wxDropFilesEvent& event) {
    // Asked again at the drop itself, because the setting made by AcceptDrops is only as recent as
    // the last tab change.
    if (!model_.AcceptsDroppedFiles())
        return;
    std::vector<std::string> paths;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        paths.push_back(FromWx(event.GetFiles()[i]));
    DropFilesOnProject(paths, project_, prompt_, loadBoardDefinitions);
}

} // namespace qor

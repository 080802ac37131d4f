// The output pane's window; see CWatchN.h.
#include "debugviews/wx/CWatchN.h"

#include "debugviews/wx/TraceListView.h"

#include "debugviews/wx/CSymbolListView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {

namespace {

constexpr int ListBoxExtent = 1024;

wxStaticText* Label(wxWindow* parent, int id, const char* text) {
    return new wxStaticText(parent, id, text);
}

} // namespace

// Builds all controls once; later changes only show, hide and fill them. User actions go to the
// model or to the owner's callbacks, and the model answers through `changed`, which runs Sync. The
// list box, the watch lists and the trace list are siblings of the notebook rather than its pages,
// and Sync shows those that the model's current tab calls for.
CWatchN::CWatchN(wxWindow* parent, ProjectPaneModel& model, WatchTreeModel& watch1, WatchTreeModel& watch2,
                 FileChooserIf& chooser)
    : wxPanel(parent, wxID_ANY), model_(model), chooser_(chooser) {
    SetName("Assembly Project / Debug");
    projectName_ = new wxTextCtrl(this, ProjectNameId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    targetProfile_ = new wxTextCtrl(this, TargetProfileId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    symbols_ = new wxChoice(this, SymbolsId);
    hex_ = new wxCheckBox(this, HexId, "Hex");
    xdataLabel_ = Label(this, wxID_ANY, "XDATA Page");
    xdataPage_ = new wxTextCtrl(this, XdataPageId, "");
    xdataValue_ = new wxTextCtrl(this, XdataValueId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    auto* refresh = new wxButton(this, WatchRefreshId, "Watch Refresh");
    tabs_ = new wxNotebook(this, TabsId);

    list_ = new wxListBox(this, ListBoxId, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE | wxLB_HSCROLL);
    // The -1 leaves the height unspecified; only the width is given.
    list_->SetVirtualSize(ListBoxExtent, -1);

    watchArea_ = new wxPanel(this, wxID_ANY);
    auto* watchSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* first = new wxBoxSizer(wxVERTICAL);
    auto* second = new wxBoxSizer(wxVERTICAL);
    watch1_ = new CSymbolListView(watchArea_, Watch1Id, watch1);
    watch2_ = new CSymbolListView(watchArea_, Watch2Id, watch2);
    first->Add(Label(watchArea_, Watch1LabelId, "WATCH1"));
    first->Add(watch1_, 1, wxEXPAND);
    second->Add(Label(watchArea_, Watch2LabelId, "WATCH2"));
    second->Add(watch2_, 1, wxEXPAND);
    watchSizer->Add(first, 1, wxEXPAND | wxRIGHT, 2);
    watchSizer->Add(second, 1, wxEXPAND);
    watchArea_->SetSizer(watchSizer);

    traceArea_ = new wxPanel(this, wxID_ANY);
    auto* traceSizer = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, traceArea_, "Trace ");
    group->GetStaticBox()->SetId(TraceGroupId);
    auto* on = new wxCheckBox(group->GetStaticBox(), TraceOnId, "ON");
    auto* pause = new wxCheckBox(group->GetStaticBox(), TracePauseId, "Pause");
    auto* clear = new wxButton(group->GetStaticBox(), TraceClearId, "Clear Buffer");
    group->Add(on, 0, wxALL, 2);
    group->Add(pause, 0, wxALL, 2);
    group->Add(clear, 0, wxALL, 2);
    traceList_ = new wxListCtrl(traceArea_, TraceListId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    traceSizer->Add(group, 0, wxEXPAND);
    traceSizer->Add(traceList_, 1, wxEXPAND);
    traceArea_->SetSizer(traceSizer);

    auto* top = new wxFlexGridSizer(2, 4, 2, 4);
    top->Add(projectName_, 1, wxEXPAND);
    top->Add(targetProfile_, 1, wxEXPAND);
    top->Add(symbols_, 1, wxEXPAND);
    top->Add(hex_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(xdataLabel_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(xdataPage_, 1, wxEXPAND);
    top->Add(xdataValue_, 1, wxEXPAND);
    top->Add(refresh, 0);
    // The fourth column, with the check box and the button, keeps its width; the other three share
    // the spare room.
    top->AddGrowableCol(0);
    top->AddGrowableCol(1);
    top->AddGrowableCol(2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND | wxALL, 2);
    // The notebook gets proportion 0 and so only the height of its tabs, as its pages are tiny.
    // The three areas after it all have proportion 1, and a sizer gives hidden windows no room, so
    // whichever is shown fills the rest.
    sizer->Add(tabs_, 0, wxEXPAND);
    sizer->Add(list_, 1, wxEXPAND);
    sizer->Add(watchArea_, 1, wxEXPAND);
    sizer->Add(traceArea_, 1, wxEXPAND);
    SetSizer(sizer);

    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CWatchN::OnTabChanged, this);
    list_->Bind(wxEVT_LISTBOX_DCLICK, &CWatchN::OnListDoubleClick, this);
    symbols_->Bind(wxEVT_CHOICE, &CWatchN::OnSymbolChosen, this);
    xdataPage_->Bind(wxEVT_KILL_FOCUS, &CWatchN::OnXdataFocusLost, this);
    // The model toggles its own state instead of taking the box's; Sync sets the box from the
    // model.
    hex_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { model_.ToggleHex(); });
    refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.RefreshWatch(); });
    // The trace callbacks belong to the owner and may be unset, and calling an empty std::function
    // would throw.
    on->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        if (traceEnabled)
            traceEnabled(event.IsChecked());
    });
    // The toolkit sends this event again and again in idle time, so the box follows traceAllowed
    // without being told of a change.
    on->Bind(wxEVT_UPDATE_UI, &CWatchN::OnUpdateTraceOn, this);
    pause->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        if (tracePaused)
            tracePaused(event.IsChecked());
    });
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The rows go first, then the owner is told, and last the model is asked to show the trace
        // tab.
        traceList_->DeleteAllItems();
        if (traceCleared)
            traceCleared();
        model_.ShowTraceTab();
    });
    BindTraceList();
    // The lambda reads traceList_ at the time of the call, so it stays right after AttachTrace has
    // put another list in its place.
    model_.traceRowCount = [this] { return traceList_->GetItemCount(); };

    // From here on the model drives the window; the first Sync fills it, since the model's present
    // state was reached before `changed` was set.
    model_.changed = [this] { Sync(); };
    Sync();
}

// Bindings belong to a control and not to the member, so this runs once for the plain list of the
// constructor and again for the list that AttachTrace puts in.
void CWatchN::BindTraceList() {
    traceList_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CWatchN::OnTraceContextMenu, this);
    traceList_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        // The second branch is a void expression, so both sides of the conditional have the same
        // type and an unset callback does nothing.
        model_.traceRowChosen ? model_.traceRowChosen(event.GetIndex()) : void();
        // The trace view opens the row's source line too.
        event.Skip();
    });
}

void CWatchN::AttachTrace(QorTrace& trace, TraceListModel& rows) {
    // The new view has the same parent and id as the plain list, so it can take over its place in
    // the sizer.
    traceView_ = new TraceListView(traceArea_, TraceListId, trace, rows);
    traceArea_->GetSizer()->Replace(traceList_, traceView_);
    // The old list is destroyed only after the sizer has let go of it, and traceList_ is then
    // pointed at the new one before the handlers are bound. Binding earlier would attach them to
    // the list being destroyed.
    traceList_->Destroy();
    traceList_ = traceView_;
    BindTraceList();
    traceArea_->Layout();
}

CWatchN::~CWatchN() {
    // Both lambdas hold this pane's address, so the model must not be able to call them once the
    // pane is gone.
    model_.changed = nullptr;
    model_.traceRowCount = nullptr;
}

void CWatchN::SyncTabs() {
    const std::vector<std::string> titles = model_.TabTitles();
    // Only the number of pages is matched, from the end: with 5 pages and 3 titles, pages 4 and 3
    // are deleted. Pages that stay keep the title they were added with.
    while (tabs_->GetPageCount() > titles.size())
        tabs_->DeletePage(tabs_->GetPageCount() - 1);
    while (tabs_->GetPageCount() < titles.size()) {
        auto* page = new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxSize(1, 1));
        // The page count before adding is the index of the new page, and so of its title.
        tabs_->AddPage(page, titles[tabs_->GetPageCount()]);
    }
    // ChangeSelection sends no page events, unlike SetSelection, so following the model does not
    // look like a click on a tab.
    if (tabs_->GetSelection() != model_.CurrentTab())
        tabs_->ChangeSelection(static_cast<size_t>(model_.CurrentTab()));
}

void CWatchN::Sync() {
    // Adding or deleting pages can still raise a page change; OnTabChanged ignores it while this
    // flag is set, so the toolkit's passing choice is not written back to the model.
    syncing_ = true;
    projectName_->ChangeValue(model_.ProjectNameText());
    targetProfile_->ChangeValue(model_.TargetText());
    // A refresh must not overwrite what the user is typing; the model gets that text when the box
    // loses the focus.
    if (!xdataPage_->HasFocus())
        xdataPage_->ChangeValue(model_.XdataLabelText());
    xdataValue_->ChangeValue(model_.XdataValueText());
    hex_->SetValue(model_.Hex());

    wxArrayString symbols;
    for (const std::string& symbol : model_.Symbols())
        symbols.Add(symbol);
    // The entries are replaced only when they differ, which spares needless rebuilding at each
    // Sync. Set drops the selection, so it has to be set afterwards in either case.
    if (symbols != symbols_->GetStrings())
        symbols_->Set(symbols);
    symbols_->SetSelection(model_.SymbolSelection());

    SyncTabs();
    wxArrayString lines;
    for (const std::string& line : model_.ListLines())
        lines.Add(line);
    // Leaving equal lines alone also keeps the scroll position while the model reports changes
    // elsewhere.
    if (lines != list_->GetStrings())
        list_->Set(lines);
    // The model's selection may be -1 or past the lines now shown; then no line is marked.
    if (model_.ListSelection() >= 0 && model_.ListSelection() < static_cast<int>(list_->GetCount()))
        list_->SetSelection(model_.ListSelection());
    else
        list_->SetSelection(wxNOT_FOUND);
    // A selection outside the rows leaves the list's own mark as it is. Selecting by program can
    // raise the same event as a click, so the handler of BindTraceList may run from inside Sync.
    if (model_.TraceSelection() >= 0 && model_.TraceSelection() < traceList_->GetItemCount()) {
        traceList_->SetItemState(model_.TraceSelection(), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        traceList_->EnsureVisible(model_.TraceSelection());
    }

    // The visibility is set before Layout, which shares out the room among the windows then shown.
    list_->Show(model_.ListBoxShown());
    watchArea_->Show(model_.WatchListsShown());
    traceArea_->Show(model_.TraceListShown());
    // Hidden watch lists are not brought up to date; they catch up in the Sync that shows them.
    if (model_.WatchListsShown()) {
        watch1_->Sync();
        watch2_->Sync();
    }
    Layout();
    syncing_ = false;
}

void CWatchN::OnTabChanged(wxBookCtrlEvent& event) {
    if (!syncing_)
        model_.SelectTab(event.GetSelection());
}

void CWatchN::OnListDoubleClick(wxCommandEvent& event) {
    model_.OpenListLine(event.GetSelection());
}

void CWatchN::OnSymbolChosen(wxCommandEvent& event) {
    model_.ChooseSymbol(event.GetSelection());
}

void CWatchN::OnXdataFocusLost(wxFocusEvent& event) {
    // The control needs the focus event for its own handling too, so it is passed on before the
    // model sees the text.
    event.Skip();
    model_.XdataPageEdited(xdataPage_->GetValue().ToStdString());
}

void CWatchN::OnUpdateTraceOn(wxUpdateUIEvent& event) {
    // Without a callback the box is disabled.
    event.Enable(traceAllowed && traceAllowed());
}

void CWatchN::OnTraceContextMenu(wxListEvent&) {
    if (model_.CurrentTab() != ProjectPaneModel::TraceTab)
        return;
    wxMenu menu;
    menu.Append(SaveTraceCommand, "Save trace to file...");
    // A dismissed menu returns another id and ends here.
    if (traceList_->GetPopupMenuSelectionFromUser(menu) != SaveTraceCommand)
        return;
    std::vector<std::string> titles;
    for (int column = 0; column < traceList_->GetColumnCount(); ++column) {
        wxListItem item;
        // GetColumn fills in only the parts named by the mask, so without it the title would stay
        // empty.
        item.SetMask(wxLIST_MASK_TEXT);
        traceList_->GetColumn(column, item);
        titles.push_back(item.GetText().ToStdString());
    }
    // The cells are read back through the list control, so this works for the plain list and for
    // an attached trace view alike, and each row has as many cells as there are titles. An empty
    // list still passes its titles on with no rows.
    ListRows rows;
    for (long row = 0; row < traceList_->GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < traceList_->GetColumnCount(); ++column)
            cells.push_back(traceList_->GetItemText(row, column).ToStdString());
        rows.push_back(std::move(cells));
    }
    model_.SaveTrace(chooser_, titles, rows);
}

} // namespace qor

// The memory view's window over its model.
#include "debugviews/wx/CMemoryView.h"

#include "debugviews/DumpWriter.h"
#include "platform/FileChooser.h"
#include "platform/LruList.h"
#include "platform/wx/InPlaceEdit.h"
#include "platform/wx/WxText.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace qor {

namespace {

constexpr int TypingTimerId = 1581;
constexpr int SaveDumpItem = 1;

} // namespace

// The virtual list asks the model for its texts and colours.
class CMemoryView::List : public wxListCtrl {
public:
    List(wxWindow* parent, MemoryViewModel& model)
        : wxListCtrl(parent, ListId, wxDefaultPosition, wxSize(760, 300), wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
          model_(model) {}

    void Show() {
        // The columns follow the model's present expression, so they are built anew each time;
        // Freeze holds back the drawing until Thaw, which hides the moment without columns.
        Freeze();
        DeleteAllColumns();
        for (size_t i = 0; i < model_.Columns().size(); ++i) {
            const MemoryColumn& column = model_.Columns()[i];
            AppendColumn(ToWx(column.title), column.rightAligned ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                         WholeWidth(static_cast<int>(i)));
        }
        // A virtual list stores only the number of rows and asks OnGetItemText for what it draws.
        // The number may be the same as before while the texts differ, so Refresh below makes it
        // ask again.
        SetItemCount(static_cast<long>(model_.RowCount()));
        Thaw();
        Refresh();
    }

private:
    // The model's width, or more where the font needs it: the title and the texts of the first
    // rows are shown whole (an address is never cut to "0000:0...").
    int WholeWidth(int column) {
        const MemoryColumn& shown = model_.Columns()[static_cast<size_t>(column)];
        // With a character width of 8 the margin is 2 * 8 + 8 = 24, so a title 60 pixels wide
        // needs 84 and a model width of 70 grows to 84.
        const int margin = 2 * GetCharWidth() + 8;
        int width = std::max(shown.width, GetTextExtent(ToWx(shown.title)).x + margin);
        // Only the first 16 rows are measured, which bounds the cost for a long dump; an empty
        // model leaves the title and the model's width to decide.
        const size_t rows = std::min<size_t>(model_.RowCount(), MeasuredRows);
        for (size_t row = 0; row < rows; ++row)
            width = std::max(width, GetTextExtent(ToWx(model_.CellText(row, column))).x + margin);
        return width;
    }
    static constexpr size_t MeasuredRows = 16;

protected:
    wxString OnGetItemText(long item, long column) const override {
        return ToWx(model_.CellText(static_cast<size_t>(item), static_cast<int>(column)));
    }
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override {
        // One attribute serves all cells, so the colour is set on every call; otherwise a cell
        // would take over the colour of the one asked for before it. It is mutable because the
        // toolkit's callback is const, and the list keeps ownership of the returned pointer's
        // object.
        attr_.SetTextColour(
            model_.CellChanged(static_cast<size_t>(item), static_cast<int>(column)) ? wxColour(200, 0, 0) : *wxBLACK);
        return &attr_;
    }

private:
    MemoryViewModel& model_;
    mutable wxItemAttr attr_;
};

CMemoryView::CMemoryView(wxWindow* parent, WatchEnvironment& env, const ClockIf& clock, LruList& history,
                         FileChooserIf& files, std::string title, std::string folder)
    : wxDialog(parent, wxID_ANY, "Memory View", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(env, clock), history_(history), files_(files), title_(std::move(title)), folder_(std::move(folder)),
      typing_(this, TypingTimerId) {
    expression_ =
        new wxComboBox(this, ExpressionId, wxString(), wxDefaultPosition, wxSize(300, -1), 0, nullptr, wxCB_DROPDOWN);
    expression_->SetMaxLength(200);
    expression_->SetToolTip(TipText);
    description_ = new wxTextCtrl(this, DescriptionId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    description_->SetToolTip(TipText);
    list_ = new List(this, model_);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(expression_, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(new wxButton(this, RefreshId, "Refresh"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 4);
    column->Add(description_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    column->Add(list_, 1, wxEXPAND | wxALL, 4);
    SetSizerAndFit(column);

    expression_->Bind(wxEVT_TEXT, &CMemoryView::OnText, this);
    expression_->Bind(wxEVT_COMBOBOX, &CMemoryView::OnChosen, this);
    // The history is offered the text when the box is left, not at each key, so half-typed
    // expressions stay out while the user is typing.
    expression_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        model_.RecordInHistory(history_);
    });
    Bind(wxEVT_TIMER, &CMemoryView::OnTimer, this, TypingTimerId);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            model_.Refresh();
            ShowModel();
        },
        RefreshId);
    list_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& event) {
        wxMenu menu;
        menu.Append(SaveDumpItem, "Save Dump into file...");
        // A dismissed menu returns another id, and nothing is saved.
        if (list_->GetPopupMenuSelectionFromUser(menu, event.GetPoint()) == SaveDumpItem)
            SaveDump();
    });
    // Activation names a row but no column, so the columns are tried from the left and the first
    // editable one opens. A row without an editable cell does nothing.
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        // The first value cell of the row that takes one.
        for (int column = 0; column < static_cast<int>(model_.Columns().size()); ++column)
            if (model_.IsCellEditable(static_cast<size_t>(event.GetIndex()), column)) {
                // The editor reports its result later as EVT_IN_PLACE_EDIT_DONE, which OnEditDone
                // passes to the model.
                EditListCell(list_, ListId, event.GetIndex(), column, 0, false,
                             model_.CellText(static_cast<size_t>(event.GetIndex()), column));
                return;
            }
    });
    list_->Bind(EVT_IN_PLACE_EDIT_DONE, &CMemoryView::OnEditDone, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMemoryView::OnClose, this);
    FillHistory();
    ShowModel();
}

CMemoryView::~CMemoryView() {
    // No tick should reach OnTimer while the window is being taken down.
    typing_.Stop();
}

void CMemoryView::SetExpression(const std::string* text, int count) {
    std::string chosen = text != nullptr ? *text : std::string();
    // Without a text the newest history entry is used and its stored count replaces the argument.
    // If the history is empty too, the expression becomes empty and the caller's count stands.
    if (text == nullptr && history_.begin() != history_.end()) {
        chosen = history_.begin()->text;
        count = history_.begin()->numbers[0];
    }
    // While filling_ is set, OnText and OnChosen ignore what the box reports, so a text set by the
    // program neither counts as typing nor starts the timer.
    filling_ = true;
    expression_->ChangeValue(ToWx(chosen));
    filling_ = false;
    // The text goes straight to the model, without the typing delay.
    model_.SetExpression(chosen, count);
    ShowModel();
}

void CMemoryView::ShowModel() {
    description_->ChangeValue(ToWx(model_.Description()));
    list_->Show();
}

void CMemoryView::FillHistory() {
    filling_ = true;
    // Clearing the entries can also drop the text of the box, so it is kept here and put back
    // after the refill.
    const wxString text = expression_->GetValue();
    expression_->Clear();
    for (const LruEntry& entry : history_)
        expression_->Append(ToWx(entry.text));
    expression_->ChangeValue(text);
    filling_ = false;
}

bool CMemoryView::SaveDump() {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Save;
    request.filters = {{"Dump file (*.html)", "*.html"},
                       {"Binary (*.bin)", "*.bin"},
                       {"Comma separated (*.csv)", "*.csv"},
                       {"C-File (*.c)", "*.c"},
                       {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "html";
    request.folder = folder_;
    request.confirmOverwrite = true;
    const std::optional<std::string> path = files_.ChooseFile(request);
    // Cancelling the dialog is no failure to report: it returns false without a message.
    if (!path)
        return false;
    std::string error;
    // The path alone decides the format here; the filter picked in the dialog is not asked for.
    const DumpFormat format = DumpFormatOfPath(*path);
    bool written = false;
    if (format == DumpFormat::Binary) {
        WatchEnvironment& env = model_.Environment();
        const dbginfo::BaseType* type = model_.ElementType();
        // Without an element type, or with one of size 0, each element is taken as 2 bytes.
        const uint32_t bytes = type != nullptr && type->SizeInBytes() > 0 ? type->SizeInBytes() : 2;
        // Without a target nothing is written and error stays empty, so the general message below
        // is shown.
        written = env.target != nullptr &&
                  WriteBinaryDump(*path,
                                  {*env.target, model_.Location(), bytes, static_cast<uint32_t>(model_.ElementCount())},
                                  {}, error);
    } else {
        // The text formats are made from the model's column titles and row texts, whereas the
        // binary dump above is given the target, the location and the element size and count.
        DumpTable table;
        for (const MemoryColumn& column : model_.Columns())
            table.titles.push_back(column.title);
        table.rows = model_.RowTexts();
        written = WriteDumpText(*path, format, title_, model_.CurrentText(), table, error);
    }
    if (!written)
        wxMessageBox(ToWx(error.empty() ? std::string("Cannot create file") : error), "Memory View", wxOK, this);
    return written;
}

void CMemoryView::OnText(wxCommandEvent& event) {
    event.Skip();
    if (filling_)
        return;
    // The model learns of every change at once but evaluates later. Starting the timer again while
    // it runs restarts it, so a quick series of keys leads to one tick, after the last of them.
    model_.TextChanged(FromWx(expression_->GetValue()));
    typing_.StartOnce(static_cast<int>(MemoryViewModel::TypingDelayMilliseconds));
}

void CMemoryView::OnTimer(wxTimerEvent&) {
    // The timer and the model's clock are separate, so a tick may come slightly before the model
    // considers the delay over. The text is then still pending and the one-shot timer must be
    // armed again, or the expression would never be evaluated.
    if (model_.Tick())
        ShowModel();
    else if (model_.TypingPending())
        typing_.StartOnce(static_cast<int>(MemoryViewModel::TypingDelayMilliseconds));
}

void CMemoryView::OnChosen(wxCommandEvent&) {
    if (filling_)
        return;
    // The model takes the choice first, since this may change the history; only then is the
    // drop-down list rebuilt from it.
    model_.ChooseFromHistory(history_, FromWx(expression_->GetStringSelection()));
    FillHistory();
    // FillHistory has reset the flag and restored the old box text, so the flag is set again while
    // the model's text goes in.
    filling_ = true;
    expression_->ChangeValue(ToWx(model_.CurrentText()));
    filling_ = false;
    ShowModel();
}

void CMemoryView::OnEditDone(InPlaceEditDoneEvent& event) {
    // A refused edit changes nothing and needs no repaint. An accepted one keeps the columns and
    // rows, so repainting is enough and ShowModel is not needed.
    if (event.row >= 0 && model_.EditCell(static_cast<size_t>(event.row), event.column, event.text))
        list_->Refresh();
}

void CMemoryView::OnClose(wxCloseEvent& event) {
    // The last expression is offered to the history here as well, so that it does not depend on
    // the box losing the focus first. Skip then lets the dialog's own close handling run.
    model_.RecordInHistory(history_);
    typing_.Stop();
    event.Skip();
}

} // namespace qor

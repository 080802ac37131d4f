/*
 * Puts the flash programmer's model into a dialog. User input goes to the model, and ShowModel
 * then copies the model's state back into the controls. The dialog is also the model's view,
 * through which a running operation can ask questions, report progress and check for an abort.
 * Operations run directly in the event handler, and running_ keeps a second one from starting
 * before the first returns.
 */
#include "shell/wx/target/CFlash.h"

#include "platform/wx/WxPrompt.h"
#include "platform/wx/WxText.h"
#include "programmer/FlashIf.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {
namespace {

// Indexed by memory type less one: type 1 has box 3016 and type 5 has box 3020.
// ProgrammerMemory::Last must therefore not go beyond 5.
constexpr uint32_t TypeBoxes[] = {3016, 3017, 3018, 3019, 3020};
constexpr uint32_t IdHelp = 9;
constexpr uint32_t IdProgress = 1059;

// Bind needs the wx id that the control factory uses for a template id, while Item takes the
// template id itself.
wxWindowID WxId(uint32_t id) {
    return WxControlFactory::WxIdOf(id);
}

} // namespace

CFlash::CFlash(wxWindow* parent, ProgrammerModel& model) : QorDialog(parent, TemplateId), model_(model) {
    // The gauge copies the placeholder's parent, position and size, and its parent window owns it.
    // Its range of 100 holds until SetProgressRange is called. Without a placeholder no gauge is
    // made, so later uses test gauge_ first.
    if (wxWindow* placeholder = Item(IdProgress)) {
        // The template has no progress control: the gauge takes the placeholder's place.
        gauge_ =
            new wxGauge(placeholder->GetParent(), wxID_ANY, 100, placeholder->GetPosition(), placeholder->GetSize());
        placeholder->Hide();
    }
    // A fixed-pitch font keeps text that is aligned with spaces in columns.
    if (auto* status = dynamic_cast<wxTextCtrl*>(Item(1274)))
        status->SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
    const wxSize size = GetClientSize();
    // The button starts 60 pixels from the right edge and is 52 wide, which leaves a margin of 8.
    new wxButton(this, WxId(IdHelp), "Help", wxPoint(size.x - 60, 4), wxSize(52, -1));
    DragAcceptFiles(true);
    BindControls();
    // The view is set before Open so that the model can already report to it while opening.
    // ShowModel comes last, when there is a state to show.
    model_.SetView(this);
    model_.Open();
    ShowModel();
}

// Close runs while the view is still set. After that the pointer is cleared, because the model
// outlives this dialog and must not keep calling it.
CFlash::~CFlash() {
    model_.Close();
    model_.SetView(nullptr);
}

void CFlash::BindControls() {
    for (int type = ProgrammerMemory::Parallel; type <= ProgrammerMemory::Last; ++type) {
        Bind(
            wxEVT_CHECKBOX,
            [this, type](wxCommandEvent&) {
                // The serial texts are read first, or ShowModel would overwrite what the user has
                // typed with the model's older values.
                ReadEdits();
                model_.ChooseMemoryType(type);
                ShowModel();
            },
            WxId(TypeBoxes[type - 1]));
    }
    const auto onCombo = [this](uint32_t id, void (ProgrammerModel::*choose)(int)) {
        Bind(
            wxEVT_COMBOBOX,
            [this, id, choose](wxCommandEvent&) {
                if (auto* combo = dynamic_cast<wxComboBox*>(Item(id)))
                    (model_.*choose)(combo->GetSelection());
                // The whole dialog is refreshed, since a choice in one list may alter the others
                // and the buttons.
                ShowModel();
            },
            WxId(id));
    };
    onCombo(3011, &ProgrammerModel::ChooseManufacturer);
    onCombo(3010, &ProgrammerModel::ChooseDevice);
    onCombo(3009, &ProgrammerModel::ChooseDestination);
    const auto onButton = [this](uint32_t id, void (ProgrammerModel::*operation)()) {
        Bind(
            wxEVT_BUTTON, [this, operation](wxCommandEvent&) { RunOperation(operation); }, WxId(id));
    };
    onButton(1133, &ProgrammerModel::Program);
    onButton(1134, &ProgrammerModel::Verify);
    onButton(1136, &ProgrammerModel::BlankCheck);
    onButton(1138, &ProgrammerModel::Erase);
    onButton(1142, &ProgrammerModel::AutoSelect);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFile(); }, WxId(1131));
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            QorDialog about(this, AboutTemplateId);
            if (about.Error().empty())
                about.ShowModal();
        },
        WxId(IdHelp));
    // Leaving an edit checks its value.
    const auto onLeave = [this](uint32_t id, void (ProgrammerModel::*leave)(std::string_view)) {
        if (wxWindow* edit = Item(id)) {
            edit->Bind(wxEVT_KILL_FOCUS, [this, id, leave](wxFocusEvent& event) {
                event.Skip();
                // An operation may open a message box, which takes the focus from the edit. The
                // value is not checked then, so the model's addresses do not change under a
                // running operation.
                if (running_)
                    return;
                if (auto* text = dynamic_cast<wxTextCtrl*>(Item(id)))
                    (model_.*leave)(FromWx(text->GetValue()));
                ShowModel();
            });
        }
    };
    onLeave(1001, &ProgrammerModel::LeaveStartHigh);
    onLeave(1004, &ProgrammerModel::LeaveStartLow);
    onLeave(1135, &ProgrammerModel::LeaveSize);
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& event) {
        std::vector<std::string> paths;
        // All dropped paths are passed on together; the model decides what to do with several.
        for (int i = 0; i < event.GetNumberOfFiles(); ++i)
            paths.push_back(FromWx(event.GetFiles()[i]));
        model_.DropFiles(paths);
        ShowModel();
    });
}

// Fetches the two serial pin texts. Unlike the address and size fields they have no focus handler,
// so callers must read them before the model acts or ShowModel writes them back.
void CFlash::ReadEdits() {
    if (auto* enable = dynamic_cast<wxTextCtrl*>(Item(3003)))
        model_.SetSerialEnableText(FromWx(enable->GetValue()));
    if (auto* disable = dynamic_cast<wxTextCtrl*>(Item(3004)))
        model_.SetSerialDisableText(FromWx(disable->GetValue()));
}

void CFlash::ChooseFile() {
    // The patterns are given in both cases because file matching is case-sensitive on some
    // platforms.
    wxFileDialog chooser(this, "Select File", ToWx(model_.InitialFolder()), "",
                         "Binary-Files (*.bin;*.hex)|*.bin;*.hex;*.BIN;*.HEX|All|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // After a successful load the current destination is chosen again, so that the model handles
    // that choice with the new image in place. If loading fails, only the display is refreshed.
    if (model_.LoadImage(FromWx(chooser.GetPath())))
        model_.ChooseDestination(model_.SelectedDestination());
    ShowModel();
}

// Runs a model operation to its end before returning. The typed texts are read first, and running_
// is cleared before the final ShowModel.
void CFlash::RunOperation(void (ProgrammerModel::*operation)()) {
    // Events can be handled while an operation waits in CheckUserAbort, so a second call may
    // arrive here; it is dropped.
    if (running_)
        return;
    ReadEdits();
    running_ = true;
    wxBusyCursor busy;
    (model_.*operation)();
    running_ = false;
    ShowModel();
}

// Edits take the text as their value, other controls as their label. An equal text is not written
// again, which avoids flicker and keeps the cursor, and ChangeValue raises no text event.
void CFlash::SetText(uint32_t id, const std::string& text) {
    wxWindow* window = Item(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
        if (FromWx(edit->GetValue()) != text)
            edit->ChangeValue(ToWx(text));
    } else if (window && FromWx(window->GetLabel()) != text) {
        window->SetLabel(ToWx(text));
    }
}

void CFlash::EnableItem(uint32_t id, bool enable) {
    if (wxWindow* window = Item(id))
        window->Enable(enable);
}

void CFlash::ShowItem(uint32_t id, bool show) {
    if (wxWindow* window = Item(id))
        window->Show(show);
}

// Brings every control in line with the model: visibility first, then lists, texts, enabled states
// and the result line. It can be called after any change, as it only reads from the model.
void CFlash::ShowModel() {
    for (int type = ProgrammerMemory::Parallel; type <= ProgrammerMemory::Last; ++type) {
        const uint32_t id = TypeBoxes[type - 1];
        ShowItem(id, model_.TypeVisible(type));
        EnableItem(id, model_.TypeEnabled(type));
        // The boxes behave like one radio group: only the box of the current memory type is
        // checked, whatever the click did to the others.
        if (auto* box = dynamic_cast<wxCheckBox*>(Item(id)))
            box->SetValue(model_.MemoryType() == type);
    }
    for (uint32_t id : {1142u, 3005u})
        ShowItem(id, model_.AutoSelectVisible());
    for (uint32_t id : {3011u, 3010u, 3012u, 3013u})
        ShowItem(id, model_.DeviceListsVisible());
    for (uint32_t id : {3003u, 3004u, 3014u, 3015u})
        ShowItem(id, model_.SerialPinsVisible());
    ShowItem(1561, model_.NandInfoVisible());
    const auto fill = [this](uint32_t id, const std::vector<std::string>& items, int selected) {
        auto* combo = dynamic_cast<wxComboBox*>(Item(id));
        if (!combo)
            return;
        wxArrayString wxItems;
        for (const std::string& item : items)
            wxItems.Add(ToWx(item));
        // The list is replaced only when its entries differ, so a plain refresh does not reset it.
        if (combo->GetStrings() != wxItems)
            combo->Set(wxItems);
        // An index outside the list clears the selection: with three items 2 is selected, while 3
        // and -1 become wxNOT_FOUND.
        combo->SetSelection(selected >= 0 && static_cast<size_t>(selected) < items.size() ? selected : wxNOT_FOUND);
    };
    fill(3011, model_.Manufacturers(), model_.SelectedManufacturer());
    fill(3010, model_.Devices(), model_.SelectedDevice());
    std::vector<std::string> destinations;
    for (const ProgrammerDestination& d : model_.Destinations())
        destinations.push_back(d.text);
    fill(3009, destinations, model_.SelectedDestination());
    SetText(1143, model_.ProfileText());
    SetText(1561, model_.NandInfo());
    SetText(3005, model_.IdText());
    SetText(3003, model_.SerialEnableText());
    SetText(3004, model_.SerialDisableText());
    SetText(1132, model_.FilePath());
    // With the cursor at the end, a path longer than the field shows its file name.
    if (auto* path = dynamic_cast<wxTextCtrl*>(Item(1132)))
        path->SetInsertionPointEnd();
    SetText(1520, model_.KindText());
    SetText(1001, model_.StartHigh());
    SetText(1004, model_.StartLow());
    SetText(1135, model_.SizeText());
    for (uint32_t id : {1001u, 1004u, 1135u})
        EnableItem(id, model_.AddressEditsEnabled());
    EnableItem(1133, model_.ProgramEnabled());
    EnableItem(1134, model_.ProgramEnabled());
    EnableItem(1136, model_.BlankCheckEnabled());
    EnableItem(1138, model_.EraseEnabled());
    ShowResult();
    SetText(1274, model_.StatusText());
}

void CFlash::ShowResult() {
    auto* line = dynamic_cast<wxTextCtrl*>(Item(1002));
    if (!line)
        return;
    SetText(1002, model_.ResultText());
    switch (model_.ResultColour()) {
    case ResultColour::Green:
        line->SetBackgroundColour(wxColour(0x00, 0xFF, 0x00));
        line->SetForegroundColour(*wxBLACK);
        break;
    case ResultColour::Yellow:
        line->SetBackgroundColour(wxColour(0xFF, 0xFF, 0x00));
        line->SetForegroundColour(*wxBLACK);
        break;
    case ResultColour::Red:
        line->SetBackgroundColour(wxColour(0xFF, 0x00, 0x00));
        line->SetForegroundColour(wxColour(0xFF, 0xFF, 0x00));
        break;
    default:
        // The null colours undo an earlier result's colouring and return the line to the toolkit's
        // defaults.
        line->SetBackgroundColour(wxNullColour);
        line->SetForegroundColour(wxNullColour);
        break;
    }
    // New colours may not show until the control is painted again.
    line->Refresh();
}

// Translates the model's question into a wx message box and the wx answer back into a prompt
// answer. Button sets not named here get a lone OK.
int CFlash::MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons) {
    const long style = buttons == PromptButtons::YesNo            ? wxYES_NO
                       : buttons == PromptButtons::YesNoDefaultNo ? wxYES_NO | wxNO_DEFAULT
                       : buttons == PromptButtons::OkCancel       ? wxOK | wxCANCEL
                                                                  : wxOK;
    wxMessageDialog box(this, ToWx(text), ToWx(caption), style);
    switch (box.ShowModal()) {
    case wxID_YES:
        return PromptYes;
    case wxID_NO:
        return PromptNo;
    case wxID_OK:
        return PromptOk;
    case wxID_CANCEL:
        return PromptCancel;
    default:
        // For any other result the answer depends on which buttons were offered.
        return DismissAnswer(buttons);
    }
}

bool CFlash::CheckUserAbort() {
    // The one wait of the user interface: paint and timers pass, other input is dropped.
    WxPrompt prompt(nullptr);
    return prompt.CheckUserAbort();
}

// A smaller refresh for use during an operation: only the result, the status and the start address
// are updated, and lists and buttons stay as they are.
void CFlash::OperationChanged() {
    ShowResult();
    SetText(1274, model_.StatusText());
    SetText(1001, model_.StartHigh());
    SetText(1004, model_.StartLow());
}

// A wxGauge counts from 0, so the minimum is remembered and the range is the difference: 100 to
// 300 gives 200. An empty or reversed range becomes 1, which avoids a gauge without length.
void CFlash::SetProgressRange(int minimum, int maximum) {
    progressMinimum_ = minimum;
    if (gauge_)
        gauge_->SetRange(maximum > minimum ? maximum - minimum : 1);
}

void CFlash::SetProgressPosition(int position) {
    if (!gauge_)
        return;
    // With a range of 100 to 300, position 150 shows as 50, while 90 is held at 0 and 350 at 200.
    const int value = position - progressMinimum_;
    gauge_->SetValue(value < 0 ? 0 : (value > gauge_->GetRange() ? gauge_->GetRange() : value));
}

// Offers the items in a popup menu under a disabled title line and waits for the choice. Returns
// the item's index, or -1 if the menu is dismissed or the list is empty.
int CFlash::ChooseFromList(std::string_view title, const std::vector<std::string>& items) {
    wxMenu menu;
    menu.Append(wxID_ANY, ToWx(title))->Enable(false);
    menu.AppendSeparator();
    // Starting above wxID_HIGHEST keeps the item ids clear of the stock ids, and subtracting this
    // base gives the index back.
    const int first = wxID_HIGHEST + 1;
    for (size_t i = 0; i < items.size(); ++i)
        menu.Append(first + static_cast<int>(i), ToWx(items[i]));
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    return chosen >= first && chosen < first + static_cast<int>(items.size()) ? chosen - first : -1;
}

} // namespace qor

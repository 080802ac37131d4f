/*
 * Runs the port selection window over a ComPortListModel and hands its choice back. SelectComPort
 * builds the opener, clock and scanner, gives the window a callback onto the scanner and shows it
 * modally. The combo box is filled from the model's entry texts in order, so a position in it is
 * also the model's entry number.
 */
#include "debugviews/wx/CComSelect.h"

#include "debug/link/ComPortScan.h"
#include "platform/ComPortOpener.h"
#include "platform/ComPortPaths.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxText.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/utils.h>

namespace qor {

CComSelect::CComSelect(wxWindow* parent, std::vector<SerialPortEntry> ports, int storedIndex, bool highBaud,
                       DetectChip detect)
    : QorDialog(parent, TemplateId), model_(std::move(ports), storedIndex), detect_(std::move(detect)),
      index_(storedIndex), highBaud_(highBaud) {
    if (auto* box = wxDynamicCast(Item(IdHighBaud), wxCheckBox))
        box->SetValue(highBaud);
    // Without a detect callback the button stays disabled, and Scan returns early as well.
    if (wxWindow* scan = Item(IdScan)) {
        scan->Enable(static_cast<bool>(detect_));
        scan->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Scan(); });
    }
    FillPortList(static_cast<int>(model_.StoredEntry()));
}

void CComSelect::FillPortList(int entry) {
    auto* ports = wxDynamicCast(Item(IdPorts), wxComboBox);
    if (!ports)
        return;
    ports->Clear();
    for (const std::string& text : model_.EntryTexts())
        ports->Append(ToWx(text));
    ports->SetSelection(entry);
}

void CComSelect::Scan() {
    auto* ports = wxDynamicCast(Item(IdPorts), wxComboBox);
    if (!ports || !detect_)
        return;
    // Refilling clears the list and its selection, so the position is taken first and set again
    // afterwards.
    const int selected = ports->GetSelection();
    {
        wxBusyCursor busy;
        model_.Scan(detect_);
    }
    FillPortList(selected);
}

bool CComSelect::TransferDataFromWindow() {
    auto* ports = wxDynamicCast(Item(IdPorts), wxComboBox);
    auto* box = wxDynamicCast(Item(IdHighBaud), wxCheckBox);
    if (!ports || !box || ports->GetSelection() == wxNOT_FOUND)
        return false;
    // The model turns the list position into a port index; the two differ as soon as port numbers
    // have gaps.
    index_ = model_.IndexOf(static_cast<size_t>(ports->GetSelection()));
    highBaud_ = box->GetValue();
    return true;
}

bool SelectComPort(wxWindow* parent, const SettingsStore* settings, CQorComIf* comIf, int& com, bool& highBaud) {
    ComPortOpener opener(settings);
    MonotonicClock clock;
    ComPortScan scan(opener, clock, comIf);
    // The callback holds `scan` by reference, so the scanner is declared before the window and
    // outlives it.
    CComSelect dialog(parent, ListComPorts(settings), com, highBaud,
                      [&scan](unsigned port) { return scan.DetectChip(port); });
    if (dialog.ShowModal() != QorDialog::IdOk)
        return false;
    com = dialog.Index();
    highBaud = dialog.HighBaud();
    return true;
}

} // namespace qor

/*
 * Sits between the dialog's text controls and the link. Each edit of the command goes through
 * model_, which keeps the parsed bytes, so sending uses what the last edit left there rather than
 * reading the control again. The timer runs on the window's own event loop and moves received
 * bytes through the same model into the log. Sent and received text meet in AppendLog, which makes
 * the log one record in the order of the calls.
 */
#include "debugviews/wx/CommTestDialog.h"

#include "debug/link/MSComm.h"
#include "platform/Prompt.h"
#include "platform/wx/WxText.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {

CommTestDialog::CommTestDialog(wxWindow* parent, MSComm& link, PromptIf* prompt)
    : QorDialog(parent, TemplateId), link_(link), prompt_(prompt), timer_(this) {
    if (wxWindow* command = Item(IdCommand))
        command->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { CommandChanged(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { DrainReceived(); });
    timer_.Start(PollMilliseconds);
}

CommTestDialog::~CommTestDialog() {
    timer_.Stop();
}

// Enter reaches the hidden default button: the command is sent and the window stays open.
bool CommTestDialog::TransferDataFromWindow() {
    SendCommand();
    return false;
}

void CommTestDialog::CommandChanged() {
    auto* command = wxDynamicCast(Item(IdCommand), wxTextCtrl);
    auto* decoded = wxDynamicCast(Item(IdDecoded), wxStaticText);
    if (!command || !decoded)
        return;
    // This is where the model gets its text, so Valid, Irreversible and Bytes in SendCommand
    // describe the command as of the last change.
    decoded->SetLabel(ToWx(model_.SetCommandText(FromWx(command->GetValue()))));
}

bool CommTestDialog::SendCommand() {
    if (!model_.Valid())
        return false;
    if (model_.Irreversible() && !ConfirmFuseCommand())
        return false;
    std::string text;
    model_.SendText(text);
    // Logged before the bytes go out, so a reply picked up by a later tick stands below its
    // command.
    AppendLog(text);
    const std::vector<uint8_t>& bytes = model_.Bytes();
    // Sent at once: no reply is waited for, so nothing else would push the bytes out.
    return link_.Protocol().SendBlock(bytes.data(), bytes.size()) && link_.Transport().FlushOutput();
}

bool CommTestDialog::ConfirmFuseCommand() {
    // Only an explicit Yes counts on either path; closing the question refuses the command.
    if (prompt_)
        return prompt_->MessageBox(FuseQuestion, FromWx(GetTitle()), PromptButtons::YesNo, PromptIcon::Warning) ==
               PromptYes;
    // No is the default: Enter pressed once too often must not blow a fuse.
    return wxMessageBox(FuseQuestion, GetTitle(), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

void CommTestDialog::DrainReceived() {
    std::string text;
    uint8_t byte = 0;
    double stamp = 0;
    while (link_.ReceiveCount() > 0 && link_.ReceiveByte(byte, stamp))
        text += model_.ReceivedText(byte);
    // The whole batch is appended at once, and a tick without bytes leaves the log's scroll
    // position alone.
    if (!text.empty())
        AppendLog(text);
}

void CommTestDialog::AppendLog(const std::string& text) {
    if (auto* log = wxDynamicCast(Item(IdLog), wxTextCtrl)) {
        log->AppendText(ToWx(text));
        log->ShowPosition(log->GetLastPosition());
    }
}

std::string CommTestDialog::LogText() const {
    auto* log = wxDynamicCast(Item(IdLog), wxTextCtrl);
    return log ? FromWx(log->GetValue()) : std::string();
}

void ShowCommTestDialog(wxWindow* parent, MSComm& link) {
    CommTestDialog dialog(parent, link);
    dialog.ShowModal();
}

} // namespace qor

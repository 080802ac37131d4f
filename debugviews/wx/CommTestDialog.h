// "QOR Communication Test": a command of the monitor protocol typed as hex bytes, decoded as it
// is typed and sent as it is with Enter, bypassing the link's command framing; a 50 ms timer
// logs every byte the chip sends back, sixteen to a line. A command that writes eFuses is sent
// only after the user confirmed it, as it cannot be undone.
#pragma once
#include "debug/link/LinkTestModel.h"
#include "platform/wx/QorDialog.h"

#include <wx/timer.h>

namespace qor {

class MSComm;
class PromptIf;

class CommTestDialog : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 233;
    static constexpr uint32_t IdCommand = 1001;
    static constexpr uint32_t IdLog = 1002;
    static constexpr uint32_t IdDecoded = 1556;
    static constexpr int PollMilliseconds = 50;
    static constexpr const char* FuseQuestion =
        "This command writes eFuses of the chip, which cannot be undone. Send it?";

    // The question before a fuse command goes to `prompt`; without one a box asks it.
    CommTestDialog(wxWindow* parent, MSComm& link, PromptIf* prompt = nullptr);
    ~CommTestDialog() override;

    bool TransferDataFromWindow() override;

    // Enter: sends the valid command; false when nothing was sent.
    bool SendCommand();
    // One tick of the timer: logs what arrived.
    void DrainReceived();
    std::string LogText() const;

private:
    void CommandChanged();
    void AppendLog(const std::string& text);
    bool ConfirmFuseCommand();

    MSComm& link_;
    PromptIf* prompt_;
    LinkTestModel model_;
    wxTimer timer_;
};

// Runs the window modally on the link.
void ShowCommTestDialog(wxWindow* parent, MSComm& link);

} // namespace qor

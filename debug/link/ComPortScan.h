// The "Scan" of the COM port window: which chip answers on a port, asked over a link of the
// scan's own. A port where nothing answers receives the board's identification request only:
// the chip recognition links as a chip with a Wyx core, which gives no link on a silent line, so
// its probes that write to memory never reach a device of another kind. Nobody is asked anything
// while a scan runs: a question of the link (reset the target, unlock a secured chip) is answered
// as if its box were closed, so no debug session of a secured chip is spent. Every wait of the
// link is bounded; a silent port costs about two seconds.
#pragma once
#include "debug/link/MSComm.h"
#include "platform/Prompt.h"

#include <string>

namespace qor {

class ComPortScan {
public:
    // `comIf` is polled for an abort while the link waits; null polls nothing.
    ComPortScan(SerialPortOpenerIf& opener, const ClockIf& clock, CQorComIf* comIf = nullptr);

    // The chip class name ("QORB621"), empty when none answered. The port is closed afterwards.
    std::string DetectChip(unsigned portNumber);

private:
    class Unattended : public PromptIf {
    public:
        int MessageBox(std::string_view, std::string_view, PromptButtons buttons, PromptIcon) override {
            return DismissAnswer(buttons);
        }
        void SetStatusText(std::string_view) override {}
        void SetProgressRange(int, int) override {}
        void SetProgressPosition(int) override {}
        bool CancelRequested() override { return false; }
        bool CheckUserAbort() override { return false; }
        void Beep() override {}
    };

    Unattended prompt_;
    MSComm link_;
    CQorComIf* comIf_;
};

} // namespace qor

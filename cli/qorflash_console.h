// qorflash's own flash context: result lines go to standard output one per line, message boxes
// to standard error as "[box] text -> answer" with the safe answer unless the user allowed more
// in advance, and Ctrl+C asks the running operation to stop. On a terminal the progress goes to
// standard error, at most a line a second, so a long run at a slow rate is not silent.
#pragma once
#include "debug/link/MSComm.h"
#include "platform/SerialPort.h"
#include "programmer/FlashDriverIf.h"

#include <ostream>
#include <string>

namespace qor {

struct ConsoleAnswers {
    bool yes = false;         // questions that can be undone (a QSPI configuration to write) answered Yes
    bool securityBit = false; // the read-out security bit may be set
};

class ConsoleFlashIf : public FlashDriverIf {
public:
    // `fastBaud` 0: the link stays at its start-up rate; else the board's fast rate, `fastBaud`
    // itself on the boards that take the host's rate (MSComm::SetFastBaud).
    ConsoleFlashIf(MSComm& link, const TargetProfile& profile, unsigned port, unsigned fastBaud, ConsoleAnswers answers,
                   uint32_t startAddress, std::ostream& out, std::ostream& err);

    // Progress lines on `err` from now on (qorflash: when standard error is a terminal), timed by
    // `clock`.
    void ShowProgressOn(const ClockIf& clock);

    void SetProgress(bool phase) override;
    void SetOperationState(std::string_view text) override;
    int ShowMessage(std::string_view text, std::string_view caption, unsigned flags) override;
    bool PollAbort() override;
    // Links and sets up the chip once; later calls answer how that went.
    bool ConnectTarget() override;
    int GetStartAddress() override { return static_cast<int>(startAddress_); }
    void ShowStartAddress(int) override {}
    int QueryOffset() override { return 0; }
    FlashWindowIf* GetOwnerWindow() override { return nullptr; }

    // Ctrl+C from now on asks the operation to stop.
    static void CatchInterrupt();

private:
    unsigned port_;
    unsigned fastBaud_;
    ConsoleAnswers answers_;
    uint32_t startAddress_;
    std::ostream& out_;
    std::ostream& err_;
    int connected_ = -1; // -1 not tried, else the link's error code
    const ClockIf* progressClock_ = nullptr;
    uint64_t lastProgress_ = 0;
    std::string state_;
};

} // namespace qor

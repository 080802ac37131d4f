#include "cli/qorflash_console.h"

#include "platform/ConsolePrompt.h"
#include "programmer/FlashBoxButtons.h"

#include <algorithm>
#include <csignal>

namespace qor {
namespace {

volatile std::sig_atomic_t interrupted = 0;
constexpr uint64_t ProgressIntervalMs = 1000;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

} // namespace

ConsoleFlashIf::ConsoleFlashIf(MSComm& link, const TargetProfile& profile, unsigned port, unsigned fastBaud,
                               ConsoleAnswers answers, uint32_t startAddress, std::ostream& out, std::ostream& err)
    : FlashDriverIf(link, profile), port_(port), fastBaud_(fastBaud), answers_(answers), startAddress_(startAddress),
      out_(out), err_(err) {}

void ConsoleFlashIf::ShowProgressOn(const ClockIf& clock) {
    progressClock_ = &clock;
    lastProgress_ = clock.NowMilliseconds();
}

// The counters of the phase shown: words for the image's phases, so bytes and percent; an erase
// counts the device's units, so percent alone.
void ConsoleFlashIf::SetProgress(bool phase) {
    FlashDriverIf::SetProgress(phase);
    if (!progressClock_)
        return;
    const uint64_t now = progressClock_->NowMilliseconds();
    if (now - lastProgress_ < ProgressIntervalMs)
        return;
    const int64_t minimum = phase ? TotalMinimum() : StepMinimum(), maximum = phase ? TotalMaximum() : StepMaximum();
    const int64_t position = phase ? TotalPosition() : StepPosition();
    if (maximum <= minimum)
        return;
    lastProgress_ = now;
    const int64_t done = std::clamp<int64_t>(position - minimum, 0, maximum - minimum), all = maximum - minimum;
    err_ << (state_.empty() ? std::string("Working...") : state_) << " ";
    if (StatusCode() != FlashStatus::Erasing)
        err_ << 2 * done << " of " << 2 * all << " bytes ";
    err_ << "(" << 100 * done / all << "%)\n";
    err_.flush();
}

void ConsoleFlashIf::SetOperationState(std::string_view text) {
    state_ = text;
    out_ << text << "\n";
    out_.flush();
}

int ConsoleFlashIf::ShowMessage(std::string_view text, std::string_view caption, unsigned flags) {
    // A change for good is never approved by --yes: the security bit only by its own option, any
    // other (a DataFlash's page size) not from the console at all.
    bool yes = answers_.yes;
    if (flags & FlashBox::Permanent)
        yes = caption == FlashBox::SecurityBitCaption && answers_.securityBit;
    ConsolePrompt prompt(err_, yes);
    return prompt.MessageBox(text, caption, FlashBoxButtons(flags), PromptIcon::None);
}

bool ConsoleFlashIf::PollAbort() {
    return interrupted != 0;
}

bool ConsoleFlashIf::ConnectTarget() {
    if (connected_ < 0) {
        Link().SetFastBaud(fastBaud_);
        connected_ = Link().ConnectChip(nullptr, port_, fastBaud_ != 0, Profile(), 0, 0);
        if (connected_ != MSComm::LinkOk)
            err_ << "qorflash: " << MSComm::ErrorText(connected_) << "\n";
    }
    return connected_ == MSComm::LinkOk;
}

void ConsoleFlashIf::CatchInterrupt() {
    std::signal(SIGINT, OnInterrupt);
}

} // namespace qor

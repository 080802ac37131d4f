// What the device programmer's model asks of its window: the progress bar and the device menu
// (FlashWindowIf), message boxes, the cancel poll of a running operation, and the moment to show
// what an operation changed. The wx dialog implements it; tests use a scripted view.
#pragma once
#include "platform/Prompt.h"
#include "programmer/FlashDriverIf.h"

#include <string_view>

namespace qor {

class ProgrammerViewIf : public FlashWindowIf {
public:
    virtual int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons) = 0;
    // Polled while an operation runs: paint and timers go on, every other input of the user is
    // dropped; true once for each ESC pressed since the last poll.
    virtual bool CheckUserAbort() = 0;
    // The result line, the status text or the start address changed while an operation runs.
    virtual void OperationChanged() = 0;
};

} // namespace qor

// The flash context of the device programmer dialog: progress on the dialog's bar, the result
// line coloured by its status code, status texts, message boxes owned by the dialog, the ESC
// question, the start address of the dialog's edits, and the target connection of the dialog.
// One lives for one operation; its destructor puts the memory window back.
#pragma once
#include "programmer/FlashDriverIf.h"

namespace qor {

class ProgrammerModel;
class ProgrammerViewIf;

// Colour codes of the result line: 0 the dialog's colours, 1 green, 2 yellow, 3 red.
namespace ResultColour {
inline constexpr int Normal = 0;
inline constexpr int Green = 1;
inline constexpr int Yellow = 2;
inline constexpr int Red = 3;
} // namespace ResultColour
int ResultColourOf(int statusCode);

inline constexpr const char* StopQuestion = "Stop current process?";

class FlashIf : public FlashDriverIf {
public:
    FlashIf(ProgrammerModel& model, ProgrammerViewIf& view);

    void SetOperationState(std::string_view text) override;
    void ShowStatus(std::string_view text) override;
    int ShowMessage(std::string_view text, std::string_view caption, unsigned flags) override;
    // ESC asks whether to stop; only Yes stops.
    bool PollAbort() override;
    bool ConnectTarget() override;
    int GetStartAddress() override;
    void ShowStartAddress(int address) override;
    int QueryOffset() override { return 0; }
    FlashWindowIf* GetOwnerWindow() override;

private:
    ProgrammerModel& model_;
    ProgrammerViewIf& view_;
};

} // namespace qor

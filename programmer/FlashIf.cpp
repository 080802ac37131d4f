/*
 * Connects the flash operations to the programmer dialog: result and status texts go into the
 * model, and the view is then told that they changed. Questions and message boxes go straight to
 * the view, while the target connection and start address go through the model. Both are held by
 * reference and must outlive this object.
 */
#include "programmer/FlashIf.h"

#include "programmer/FlashBoxButtons.h"
#include "programmer/ProgrammerModel.h"

namespace qor {

int ResultColourOf(int statusCode) {
    switch (statusCode) {
    case FlashStatus::ProgramVerified:
    case FlashStatus::VerifySuccess:
    case FlashStatus::EraseSuccess:
    case FlashStatus::ChipEraseSuccess:
        return ResultColour::Green;
    case FlashStatus::ProgramNotVerified:
    case FlashStatus::NotBlank:
    case FlashStatus::Aborted:
        return ResultColour::Yellow;
    default:
        // Failure codes are taken as a range, so their numbers must stay together; the cases above
        // win over it.
        return statusCode >= FlashStatus::ProgramFailed && statusCode <= FlashStatus::ChipEraseFailed
                   ? ResultColour::Red
                   : ResultColour::Normal;
    }
}

FlashIf::FlashIf(ProgrammerModel& model, ProgrammerViewIf& view)
    : FlashDriverIf(model.Link(), model.Profile(), &view), model_(model), view_(view) {}

void FlashIf::SetOperationState(std::string_view text) {
    // The colour comes from the stored status code, not from the text, so the code has to be set
    // before this runs.
    model_.SetResult(std::string(text), ResultColourOf(StatusCode()));
    view_.OperationChanged();
}

void FlashIf::ShowStatus(std::string_view text) {
    model_.SetStatus(std::string(text));
    view_.OperationChanged();
}

int FlashIf::ShowMessage(std::string_view text, std::string_view caption, unsigned flags) {
    return view_.MessageBox(text, caption, FlashBoxButtons(flags));
}

bool FlashIf::PollAbort() {
    if (!view_.CheckUserAbort())
        return false;
    return view_.MessageBox(StopQuestion, ProgrammerCaption, PromptButtons::YesNo) == PromptYes;
}

bool FlashIf::ConnectTarget() {
    return model_.ConnectTarget(view_);
}

int FlashIf::GetStartAddress() {
    return model_.StartAddress();
}

void FlashIf::ShowStartAddress(int address) {
    model_.ShowStartAddress(static_cast<uint32_t>(address));
    view_.OperationChanged();
}

FlashWindowIf* FlashIf::GetOwnerWindow() {
    return &view_;
}

} // namespace qor

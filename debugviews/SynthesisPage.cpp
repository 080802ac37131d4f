/*
 * Runs the page's commands in the same steps: Follow finds or rebuilds the model for the bar's
 * current target, the model does the work, and Show copies its values into the bar, refreshes the
 * display and colours a refused field. Show and the private CommitControl use the model unchecked,
 * so Follow must have answered non-null first. FillSlotCombo returns its list without Show, and
 * CurrentAlgorithm reads the model as it stands, without Follow.
 */
#include "debugviews/SynthesisPage.h"

#include "debugviews/DebugBarModel.h"

namespace qor {

using namespace SynthesisField;

SynthesisPage::SynthesisPage(DebugBarModel& bar, DebugBarViewIf& view) : bar_(bar), view_(view) {}

SynthesisPage::~SynthesisPage() = default;

TargetAccess* SynthesisPage::Target() const {
    return bar_.Session();
}

SynthesisModel* SynthesisPage::Follow() {
    TargetAccess* target = bar_.Session();
    // The model holds a reference to its target, so it is replaced when the pointer changes and
    // dropped once there is no session.
    if (target != modelTarget_) {
        // A new session starts from slot 0 with every value unknown.
        model_ = target ? std::make_unique<SynthesisModel>(*target, bar_.HasWyxCores()) : nullptr;
        modelTarget_ = target;
    }
    return model_.get();
}

void SynthesisPage::Show() {
    const SynthesisValues& v = model_->Values();
    DebugBarModel::SynthesisSlot& shown = bar_.synthesis;
    shown.slot = model_->CurrentSlot();
    for (size_t n = 0; n < 2; ++n) {
        // Both parts are needed: 0x1234 and 0x567 join to 0x1234567, while one unknown part makes
        // the whole value unknown.
        const bool known = v.ma1High[n] != UnknownValue && v.ma1Low[n] != UnknownValue;
        shown.ma1[n] = known ? v.ma1High[n] << 12 | v.ma1Low[n] : UnknownValue;
    }
    for (size_t k = 0; k < 4; ++k) {
        shown.ma2[k] = v.ma2[k];
        shown.mb[k] = v.mb[k];
        shown.mx[k] = v.mx[k];
        shown.my[k] = v.my[k];
    }
    shown.alg = v.alg;
    shown.next = v.next;
    shown.idl = v.idl;
    shown.jnd = v.jnd;
    bar_.RefreshDisplay();
    // Coloured after the refresh, so that the refresh cannot undo it.
    if (model_->RefusedField() != 0)
        view_.SetTextColour(model_->RefusedField(), DebugBarModel::Red);
}

void SynthesisPage::ReadSynthesisSlot() {
    if (SynthesisModel* model = Follow()) {
        model->ReadSynthesisSlot();
        Show();
    }
}

void SynthesisPage::CommitSynthesisField(int id) {
    SynthesisModel* model = Follow();
    if (model == nullptr)
        return;
    // ALG and the next slot share one control word with the two flags, so the stored flags are
    // passed along and written back unchanged.
    if (id == Alg || id == Next)
        CommitControl(id, model->Values().idl, model->Values().jnd);
    else
        model->CommitField(id, view_.ControlText(id));
    Show();
}

void SynthesisPage::CommitSynthesisCheck(int id, bool checked) {
    SynthesisModel* model = Follow();
    if (model == nullptr)
        return;
    // The click also sends the ALG and next-slot texts as they stand in the edits. If one is not
    // hexadecimal nothing is written, and Show hands the bar the stored flags again.
    CommitControl(id, id == Idl ? checked : model->Values().idl, id == Jnd ? checked : model->Values().jnd);
    Show();
}

void SynthesisPage::CommitControl(int id, bool idl, bool jnd) {
    model_->CommitControl(id, view_.ControlText(Alg), view_.ControlText(Next), idl, jnd);
}

std::vector<std::string> SynthesisPage::FillSlotCombo() {
    SynthesisModel* model = Follow();
    return model ? model->FillSlotCombo() : std::vector<std::string>{};
}

void SynthesisPage::OnSlotSelChange(std::string_view entry) {
    if (SynthesisModel* model = Follow()) {
        model->OnSlotSelChange(entry);
        Show();
    }
}

void SynthesisPage::OnSlotKillFocus() {
    if (SynthesisModel* model = Follow()) {
        model->OnSlotKillFocus(view_.ControlText(Slot));
        Show();
    }
}

void SynthesisPage::OnSlotSpin(int delta) {
    if (SynthesisModel* model = Follow()) {
        model->OnSlotSpin(delta);
        Show();
    }
}

void SynthesisPage::OnLinkSlot() {
    if (SynthesisModel* model = Follow()) {
        model->OnLinkSlot();
        Show();
    }
}

void SynthesisPage::OnRefreshSynthesis() {
    ReadSynthesisSlot();
}

int SynthesisPage::CurrentAlgorithm() const {
    if (!model_ || model_->Values().alg == UnknownValue)
        return 0;
    return static_cast<int>(model_->Values().alg);
}

} // namespace qor

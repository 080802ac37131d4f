// The debug bar's synthesis page joined to the synthesis engine of the session's chip: the
// page's edits, check boxes, slot combo, spin and buttons reach the SynthesisModel of the target
// the bar has been lent, and what the model read is copied into the bar's synthesis values and
// drawn by the bar's refresh. Without a session target every command does nothing.
#pragma once
#include "debugviews/SynthesisModel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class DebugBarModel;
class DebugBarViewIf;
class TargetAccess;

class SynthesisPage {
public:
    SynthesisPage(DebugBarModel& bar, DebugBarViewIf& view);
    ~SynthesisPage();
    SynthesisPage(const SynthesisPage&) = delete;
    SynthesisPage& operator=(const SynthesisPage&) = delete;

    // The bar's readSynthesisSlot hook: reads the current slot and shows it.
    void ReadSynthesisSlot();
    // Focus loss of a synthesis edit (the slot combo's included).
    void CommitSynthesisField(int id);
    // A click of IDL or JND, with the box's new state; the other box keeps the slot's value.
    void CommitSynthesisCheck(int id, bool checked);
    // The combo's drop-down entries: the current slot and its chain.
    std::vector<std::string> FillSlotCombo();
    void OnSlotSelChange(std::string_view entry);
    void OnSlotKillFocus();
    void OnSlotSpin(int delta);
    void OnLinkSlot();
    void OnRefreshSynthesis();
    // The ALG value the algorithm-memory dialog opens with (0 while unknown).
    int CurrentAlgorithm() const;
    // The target of the session; null outside one.
    TargetAccess* Target() const;
    const SynthesisModel* Model() const { return model_.get(); }

private:
    SynthesisModel* Follow();
    void CommitControl(int id, bool idl, bool jnd);
    void Show();

    DebugBarModel& bar_;
    DebugBarViewIf& view_;
    std::unique_ptr<SynthesisModel> model_;
    TargetAccess* modelTarget_ = nullptr;
};

} // namespace qor

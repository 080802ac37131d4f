// The boxes of the optimiser's settings dialog and the switches behind them.
#include "shell/settings/OptimSettingsForm.h"

namespace qor {

namespace {

using O = OptimOptions;

// The row order is also the index into checked_: the constructor, the lookups and Confirm pair row
// i with checked_[i]. A new row therefore needs a larger array in the class as well as a new count
// in the assertion below.
constexpr OptimSettingsForm::Box BoxTable[] = {
    {1328, &O::patternMatch, true},      {1329, &O::lxsStxs, true},         {1356, &O::liCmpCpi, true},
    {1330, &O::scrambleRegisters, true}, {1357, &O::ifSwitchMove, true},    {1358, &O::cleanup1, true},
    {1332, &O::registerFollow1, true},   {1333, &O::liLxStx, true},         {1334, &O::xpush, true},
    {1335, &O::registerFollow2, true},   {1336, &O::pushPopRemoval, true},  {1337, &O::lwRemoval, true},
    {1359, &O::cleanup2, true},          {1360, &O::uselessStxs, true},     {1361, &O::unreachableCode, true},
    {1340, &O::byContent, false},        {1339, &O::generateReport, false}, {1342, &O::showOriginalCode, false},
};
static_assert(std::size(BoxTable) == 18);

} // namespace

std::span<const OptimSettingsForm::Box> OptimSettingsForm::Boxes() {
    return BoxTable;
}

// Any non-zero switch shows as ticked. Confirm writes plain 1 or 0, so a stored 2 comes back as 1.
OptimSettingsForm::OptimSettingsForm(const OptimOptions& options) : scope_(options.scope) {
    for (size_t i = 0; i < checked_.size(); ++i)
        checked_[i] = options.*BoxTable[i].member != 0;
}

bool OptimSettingsForm::Checked(uint32_t id) const {
    for (size_t i = 0; i < checked_.size(); ++i)
        if (BoxTable[i].id == id)
            return checked_[i];
    return false;
}

// An id outside the table is ignored here, and Checked reads it as false.
void OptimSettingsForm::SetChecked(uint32_t id, bool checked) {
    for (size_t i = 0; i < checked_.size(); ++i)
        if (BoxTable[i].id == id)
            checked_[i] = checked;
}

// The sign is tested before the cast, so -1 cannot turn into a huge index. Scope 1 gives 1344; -1
// and 4 both give 0.
uint32_t OptimSettingsForm::ScopeRadio() const {
    return scope_ >= 0 && static_cast<size_t>(scope_) < ScopeRadios.size() ? ScopeRadios[static_cast<size_t>(scope_)]
                                                                           : 0;
}

void OptimSettingsForm::SetAll() {
    for (size_t i = 0; i < checked_.size(); ++i)
        if (BoxTable[i].pass)
            checked_[i] = true;
}

void OptimSettingsForm::ClearAll() {
    for (size_t i = 0; i < checked_.size(); ++i)
        if (BoxTable[i].pass)
            checked_[i] = false;
}

// Works on the caller's options in place, so fields without a box, other than those set below,
// keep their values. With scope -1 the old scope stays.
void OptimSettingsForm::Confirm(OptimOptions& options) const {
    for (size_t i = 0; i < checked_.size(); ++i)
        options.*BoxTable[i].member = checked_[i] ? 1 : 0;
    // A scope no radio shows is kept as it was.
    if (scope_ >= 0)
        options.scope = scope_;
    options.level = CustomOptimLevel;
    options.enabled = 1;
}

} // namespace qor

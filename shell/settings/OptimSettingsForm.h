// The C Optimization settings dialog (template 200) without its window: the optimiser's single
// passes, its scope and its report switches, filled from the options and copied back on OK,
// which makes the level the custom one. The wx view (shell/wx/settings/COptimDialog) copies its controls
// in and out of this form.
#pragma once
#include "optimiser/OptimOptions.h"

#include <array>
#include <cstdint>
#include <span>

namespace qor {

class OptimSettingsForm {
public:
    static constexpr uint32_t TemplateId = 200;
    static constexpr uint32_t IdSetAll = 1363;
    static constexpr uint32_t IdClearAll = 1364;
    // The scope radios in value order: Branch, Function, and the hidden Module and Project.
    static constexpr std::array<uint32_t, 4> ScopeRadios{1343, 1344, 1345, 1001};

    struct Box {
        uint32_t id;
        int32_t OptimOptions::*member;
        // Set All and Clear All touch only the pass boxes.
        bool pass;
    };
    // The eighteen check boxes, the fifteen pass boxes first in their order in the dialog.
    static std::span<const Box> Boxes();

    explicit OptimSettingsForm(const OptimOptions& options);

    bool Checked(uint32_t id) const;
    void SetChecked(uint32_t id, bool checked);
    // The value of the checked radio; -1 when none is.
    int32_t Scope() const { return scope_; }
    void SetScope(int32_t scope) { scope_ = scope; }
    // The radio that shows the scope; 0 when no radio stands for it.
    uint32_t ScopeRadio() const;

    void SetAll();
    void ClearAll();
    // OK: every switch back into the options, the custom level, the optimiser on.
    void Confirm(OptimOptions& options) const;

private:
    std::array<bool, 18> checked_{};
    int32_t scope_ = -1;
};

} // namespace qor

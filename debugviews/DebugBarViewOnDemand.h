// The debug bar's view for a window made only when it is first needed. The bar's window holds
// some 250 controls, each sized to its text in its own font, in a pane that stays hidden until a
// debug session starts: making it at start-up cost a quarter of the program's start. Until the
// window exists the model talks to this view; the first call makes the window (which then
// becomes the model's view itself) and every call goes on to it, so what the model set before
// the bar was ever shown is in the window when it shows.
#pragma once
#include "debugviews/DebugBarModel.h"

#include <functional>

namespace qor {

class DebugBarViewOnDemand : public DebugBarViewIf {
public:
    // `window` makes the bar's window on its first call and returns the same one after.
    explicit DebugBarViewOnDemand(std::function<DebugBarViewIf&()> window) : window_(std::move(window)) {}

    bool HasControl(int id) const override;
    bool IsControlShown(int id) const override;
    void ShowControl(int id, bool shown) override;
    void EnableControl(int id, bool enabled) override;
    std::string ControlText(int id) const override;
    void SetControlText(int id, const std::string& text) override;
    void SetTextColour(int id, uint32_t colour) override;
    void SetCheck(int id, bool checked) override;
    int ControlItemCount(int id) const override;
    bool SetFieldValue(int id, uint64_t value, uint64_t partner, bool extended) override;
    void SetListEntries(int id, const std::vector<std::string>& entries) override;
    void SelectListEntry(int id, int entry) override;

private:
    std::function<DebugBarViewIf&()> window_;
};

} // namespace qor

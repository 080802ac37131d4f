// The debug bar's view made on first use; see DebugBarViewOnDemand.h.
#include "debugviews/DebugBarViewOnDemand.h"

namespace qor {

// Queries make the window just as the setters do, so even asking whether a control exists has that
// cost. `window_` must hold a callable, since an empty std::function throws when called.
bool DebugBarViewOnDemand::HasControl(int id) const {
    return window_().HasControl(id);
}

bool DebugBarViewOnDemand::IsControlShown(int id) const {
    return window_().IsControlShown(id);
}

void DebugBarViewOnDemand::ShowControl(int id, bool shown) {
    window_().ShowControl(id, shown);
}

void DebugBarViewOnDemand::EnableControl(int id, bool enabled) {
    window_().EnableControl(id, enabled);
}

std::string DebugBarViewOnDemand::ControlText(int id) const {
    return window_().ControlText(id);
}

// Nothing is stored in this class: the text goes straight into the window, which is made now if
// need be, so there is nothing to replay later.
void DebugBarViewOnDemand::SetControlText(int id, const std::string& text) {
    window_().SetControlText(id, text);
}

void DebugBarViewOnDemand::SetTextColour(int id, uint32_t colour) {
    window_().SetTextColour(id, colour);
}

void DebugBarViewOnDemand::SetCheck(int id, bool checked) {
    window_().SetCheck(id, checked);
}

int DebugBarViewOnDemand::ControlItemCount(int id) const {
    return window_().ControlItemCount(id);
}

// The result is the window's own answer, passed back unchanged.
bool DebugBarViewOnDemand::SetFieldValue(int id, uint64_t value, uint64_t partner, bool extended) {
    return window_().SetFieldValue(id, value, partner, extended);
}

void DebugBarViewOnDemand::SetListEntries(int id, const std::vector<std::string>& entries) {
    window_().SetListEntries(id, entries);
}

void DebugBarViewOnDemand::SelectListEntry(int id, int entry) {
    window_().SelectListEntry(id, entry);
}

} // namespace qor

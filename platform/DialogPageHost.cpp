/*
 * Keeps the controls of several templates as pages over one factory and switches between them by
 * visibility. Attach must come first, because it supplies the factory, units and origin that
 * CreateControlsFromTemplate uses. Failures leave their reason in error_, which later successes do
 * not clear.
 */
#include "platform/DialogPageHost.h"

namespace qor {

bool DialogPageHost::Attach(ControlFactory& factory, const DialogHostMetrics& metrics, uint32_t placeholderId) {
    auto origin = metrics.ControlOrigin(placeholderId);
    if (!origin) {
        error_ = "the host has no placeholder control " + std::to_string(placeholderId);
        return false;
    }
    // Stored only once the placeholder is found, so a failed call keeps an earlier attachment.
    factory_ = &factory;
    units_ = BaseUnitsOf(metrics);
    origin_ = *origin;
    return true;
}

bool DialogPageHost::CreateControlsFromTemplate(std::string_view, uint32_t id) {
    if (!factory_) {
        error_ = "the page host is not attached";
        return false;
    }
    auto bytes = lookup_(id);
    if (!bytes) {
        error_ = "there is no dialog template " + std::to_string(id);
        return false;
    }
    DialogTemplateReader reader(*bytes);
    std::string error;
    auto items = ReadDialogItems(reader, error);
    if (!items) {
        error_ = "dialog template " + std::to_string(id) + ": " + error;
        return false;
    }
    // Reached only after the whole template has parsed, so a bad one creates no controls.
    pages_.push_back({int(id), CreateTemplateControls(*items, *factory_, units_, origin_)});
    return true;
}

bool DialogPageHost::ShowPage(int id) {
    bool found = false;
    for (const Page& page : pages_) {
        bool show = page.id == id;
        if (show) {
            // An unknown id hides every page but leaves currentPage_ as it was.
            currentPage_ = id;
            found = true;
        }
        for (const CreatedControl& c : page.controls)
            factory_->ShowControl(c.control, show);
    }
    return found;
}

// Returns an index into pages_, not the page id that ShowPage takes.
int DialogPageHost::FindPageOfControl(uint32_t id) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        for (const CreatedControl& c : pages_[i].controls)
            if (c.id == id)
                return int(i);
    return -1;
}

} // namespace qor

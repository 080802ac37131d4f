// Shows several dialog templates as pages of one host window. The controls of every page are
// made directly as children of the host (no nested dialogs), so the host's data exchange and
// handlers reach them by their template ids; switching pages only shows and hides them.
// Controls are placed from the top-left corner of a placeholder control of the host, in the
// dialog units of the host's font.
#pragma once
#include "platform/ControlFactory.h"
#include "platform/DialogControlLayout.h"
#include "platform/DialogResources.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class DialogPageHost {
public:
    using TemplateLookup = std::function<std::optional<TemplateBytes>(uint32_t id)>;

    explicit DialogPageHost(TemplateLookup lookup = FindDialogTemplate) : lookup_(std::move(lookup)) {}

    // Takes the host's base units from its font and the origin from the placeholder control.
    // False when the host has no control `placeholderId`. The factory and metrics must outlive
    // the host's pages.
    bool Attach(ControlFactory& factory, const DialogHostMetrics& metrics, uint32_t placeholderId);

    // Adds a page from dialog template `id` and makes its controls. False, adding no page,
    // when the host is not attached, there is no such template or it does not fit its bytes
    // (Error() says why). The title is the page's tab text, which the host shows itself.
    bool CreateControlsFromTemplate(std::string_view title, uint32_t id);

    // Shows the controls of page `id` and hides those of every other page; false when no page
    // has the id (-1 hides them all).
    bool ShowPage(int id);

    // The position, in the order of adding, of the first page holding control `id`; -1 if none.
    int FindPageOfControl(uint32_t id) const;

    // Forgets every page; the controls stay, as children of the host that ends them.
    void Clear() { pages_.clear(); }

    DialogBaseUnits BaseUnits() const { return units_; }
    PixelPoint Origin() const { return origin_; }
    int CurrentPage() const { return currentPage_; }
    size_t PageCount() const { return pages_.size(); }
    const std::string& Error() const { return error_; }

private:
    struct Page {
        int id = 0;
        std::vector<CreatedControl> controls;
    };

    TemplateLookup lookup_;
    ControlFactory* factory_ = nullptr;
    DialogBaseUnits units_;
    PixelPoint origin_;
    int currentPage_ = 0;
    std::vector<Page> pages_;
    std::string error_;
};

} // namespace qor

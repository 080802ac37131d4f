/*
 * Looks up items in nested menu data by walking it in order, and cuts out shortcut texts without
 * copying.
 */
#include "platform/MenuTable.h"

namespace qor {

const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, CommandId id) {
    for (const MenuItem& item : items) {
        // A popup's own id is not compared, nor a separator's, so id 0 finds neither.
        if (item.kind == MenuItemKind::Popup) {
            if (const MenuItem* found = FindMenuItem(item.items, id))
                return found;
        } else if (item.kind != MenuItemKind::Separator && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

std::string_view MenuShortcut(std::string_view text) {
    size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
}

} // namespace qor

#include "shell/wx/app/MenuBarBuilder.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxMenuBuilder.h"
#include "platform/wx/WxText.h"

#include <dlfcn.h>

namespace qor {

void ReplaceMenuItemsFrom(wxMenu* menu, size_t first, const std::vector<MenuItem>& items) {
    while (menu->GetMenuItemCount() > first)
        menu->Destroy(menu->FindItemByPosition(first));
    std::vector<std::string> refused;
    for (size_t i = first; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        size_t position = menu->GetMenuItemCount();
        switch (item.kind) {
        case MenuItemKind::Separator:
            menu->InsertSeparator(position);
            break;
        case MenuItemKind::Popup:
            menu->Insert(position, wxID_ANY, ToWx(item.text), BuildMenu(item.items, refused));
            break;
        case MenuItemKind::Command:
        case MenuItemKind::Check:
        case MenuItemKind::Radio: {
            int id = ToWxId(item.id);
            if (id == WxNoCommandId)
                break;
            wxItemKind kind = item.kind == MenuItemKind::Check   ? wxITEM_CHECK
                              : item.kind == MenuItemKind::Radio ? wxITEM_RADIO
                                                                 : wxITEM_NORMAL;
            menu->Insert(position, id, ToWx(item.text), wxString(), kind);
            break;
        }
        }
    }
}

// The window's "keys-changed" signal makes it read its keys again now rather than from the idle
// call it schedules. GLib is looked up at run time, since its headers are no build dependency;
// without it (another wx port) the keys follow as that port does it.
void TakeMenuKeysAtOnce(wxFrame& frame) {
    using EmitByName = void (*)(void* instance, const char* signal, ...);
    auto emit = reinterpret_cast<EmitByName>(dlsym(RTLD_DEFAULT, "g_signal_emit_by_name"));
    if (emit && frame.GetHandle())
        emit(frame.GetHandle(), "keys-changed");
}

} // namespace qor

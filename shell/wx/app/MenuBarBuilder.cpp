#include "shell/wx/app/MenuBarBuilder.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxText.h"

namespace qor {

namespace {

void InsertItem(wxMenu* menu, size_t position, const MenuItem& item) {
  switch (item.kind) {
  case MenuItemKind::Separator: menu->InsertSeparator(position); break;
  case MenuItemKind::Popup: {
    auto* sub = new wxMenu;
    AppendMenuItems(sub, item.items);
    menu->Insert(position, wxID_ANY, ToWx(item.text), sub);
    break;
  }
  case MenuItemKind::Command:
  case MenuItemKind::Check:
  case MenuItemKind::Radio: {
    wxItemKind kind = item.kind == MenuItemKind::Check   ? wxITEM_CHECK
                      : item.kind == MenuItemKind::Radio ? wxITEM_CHECK  // the router sets the mark
                                                         : wxITEM_NORMAL;
    menu->Insert(position, ToWxId(item.id), ToWx(item.text), wxString(), kind);
    break;
  }
  }
}

} // namespace

void AppendMenuItems(wxMenu* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) InsertItem(menu, menu->GetMenuItemCount(), item);
}

void ReplaceMenuItemsFrom(wxMenu* menu, size_t first, const std::vector<MenuItem>& items) {
  while (menu->GetMenuItemCount() > first) menu->Destroy(menu->FindItemByPosition(first));
  for (size_t i = first; i < items.size(); ++i) InsertItem(menu, i, items[i]);
}

wxMenuBar* BuildMenuBar(FrameMenuId id) {
  auto* bar = new wxMenuBar;
  for (const MenuBarPopup& popup : FrameMenu(id)) {
    auto* menu = new wxMenu;
    AppendMenuItems(menu, popup.items);
    bar->Append(menu, ToWx(popup.title));
  }
  return bar;
}

} // namespace qor

#include "shell/wx/app/MenuBarBuilder.h"

namespace qor {

namespace {

wxString Text(const std::string& text) { return wxString(text.data(), wxConvISO8859_1, text.size()); }

void InsertItem(wxMenu* menu, size_t position, const MenuItem& item) {
  switch (item.kind) {
  case MenuItemKind::Separator: menu->InsertSeparator(position); break;
  case MenuItemKind::Popup: {
    auto* sub = new wxMenu;
    AppendMenuItems(sub, item.items);
    menu->Insert(position, wxID_ANY, Text(item.text), sub);
    break;
  }
  case MenuItemKind::Command:
  case MenuItemKind::Check:
  case MenuItemKind::Radio: {
    wxItemKind kind = item.kind == MenuItemKind::Check   ? wxITEM_CHECK
                      : item.kind == MenuItemKind::Radio ? wxITEM_CHECK  // the router sets the mark
                                                         : wxITEM_NORMAL;
    wxMenuItem* added = menu->Insert(position, MenuItemIdFor(item.id), Text(item.text), wxString(), kind);
    if (item.grayed) added->Enable(false);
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
    bar->Append(menu, Text(popup.title));
  }
  return bar;
}

} // namespace qor

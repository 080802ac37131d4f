// The form is filled from the same compiled templates the wx dialog builds its windows from, so
// the two always hold the same controls.
#include "shell/settings/SettingsForm.h"

#include "common/TextHelpers.h"
#include "platform/ControlClasses.h"
#include "platform/DialogResources.h"
#include "platform/DialogStyles.h"
#include "platform/DialogTemplateReader.h"

namespace qor {

namespace {

// Builds a list of dialog controls from compiled templates and serves reads and changes by control
// id. FromTemplates appends the frame and then each page to one vector, and indexes it by position
// once it is complete. The order of the vector also decides the radio groups, so entries must not
// be moved or removed afterwards. Lookups with an unknown id end at one spare control.
bool ReadTemplate(uint32_t id, int page, std::vector<SettingsControl>& controls, std::string& error) {
    auto bytes = FindDialogTemplate(id);
    if (!bytes) {
        error = "there is no dialog template " + std::to_string(id);
        return false;
    }
    DialogTemplateReader reader(*bytes);
    auto items = ReadDialogItems(reader, error);
    if (!items) {
        // The reader's own reason is kept behind the template id, so the caller can tell which
        // template failed.
        error = "dialog template " + std::to_string(id) + ": " + error;
        return false;
    }
    for (const DialogItem& item : *items) {
        SettingsControl control;
        control.id = item.id;
        const std::optional<uint16_t> ordinal = item.ClassOrdinal();
        // A template names a class by ordinal or by text; both become a name here, so IsRadio
        // needs only one comparison.
        control.className = ordinal ? std::string(ClassNameOfOrdinal(*ordinal)) : item.ClassText();
        control.style = item.style;
        control.page = page;
        control.text = item.TitleText();
        control.enabled = (item.style & dlg::WS_DISABLED) == 0;
        control.visible = (item.style & dlg::WS_VISIBLE) != 0;
        controls.push_back(std::move(control));
    }
    return true;
}

// Template ids that stand for no control: static texts without an id.
bool IsNamed(uint32_t id) {
    // Both 0xFFFF and 0xFFFFFFFF are tested because an id of -1 is 16 or 32 bits wide, depending
    // on the template format.
    return id != 0xFFFF && id != 0xFFFFFFFF && id != 0;
}

bool IsRadio(const SettingsControl& c) {
    // The low four bits hold the type of a button, but mean other things for other classes, hence
    // the class check as well.
    const uint32_t kind = c.style & 0xF;
    return StrEqualNoCase(c.className, "Button") && (kind == dlg::BS_RADIOBUTTON || kind == dlg::BS_AUTORADIOBUTTON);
}

} // namespace

std::optional<SettingsForm> SettingsForm::FromTemplates(uint32_t frameId, std::span<const uint32_t> pageIds,
                                                        std::string& error) {
    SettingsForm form;
    if (!ReadTemplate(frameId, -1, form.controls_, error))
        return std::nullopt;
    for (size_t page = 0; page < pageIds.size(); ++page)
        if (!ReadTemplate(pageIds[page], int(page), form.controls_, error))
            return std::nullopt;
    // emplace keeps the first entry, so an id used twice means the earliest control, the frame's
    // before a page's. Later ones stay in Controls() but are not found by id.
    for (size_t i = 0; i < form.controls_.size(); ++i)
        if (IsNamed(form.controls_[i].id))
            form.index_.emplace(form.controls_[i].id, i);
    return form;
}

const SettingsControl& SettingsForm::Control(uint32_t id) const {
    auto found = index_.find(id);
    return found == index_.end() ? unknown_ : controls_[found->second];
}

SettingsControl& SettingsForm::Control(uint32_t id) {
    // All unknown ids share unknown_, so a value set through one is read back through another.
    auto found = index_.find(id);
    return found == index_.end() ? unknown_ : controls_[found->second];
}

int SettingsForm::PageOf(uint32_t id) const {
    auto found = index_.find(id);
    return found == index_.end() ? -1 : controls_[found->second].page;
}

void SettingsForm::Select(uint32_t id, int index) {
    SettingsControl& c = Control(id);
    // The sign is tested before the cast, which would turn -1 into a huge index. With three items,
    // 2 is kept and 3 becomes -1.
    c.selection = index >= 0 && size_t(index) < c.items.size() ? index : -1;
}

std::string SettingsForm::SelectedText(uint32_t id) const {
    const SettingsControl& c = Control(id);
    return c.selection >= 0 ? c.items[size_t(c.selection)] : std::string();
}

int SettingsForm::SelectedData(uint32_t id) const {
    const SettingsControl& c = Control(id);
    // Relies on itemData having one entry per item, which AddItem and ClearItems maintain; code
    // that changes items directly must do the same.
    return c.selection >= 0 ? c.itemData[size_t(c.selection)] : -1;
}

void SettingsForm::ClearItems(uint32_t id) {
    SettingsControl& c = Control(id);
    c.items.clear();
    c.itemData.clear();
    // A selection left over would index into the emptied lists in SelectedText and SelectedData.
    c.selection = -1;
}

void SettingsForm::AddItem(uint32_t id, std::string text, int data) {
    SettingsControl& c = Control(id);
    c.items.push_back(std::move(text));
    c.itemData.push_back(data);
}

bool SettingsForm::SelectPrefix(uint32_t id, const std::string& prefix) {
    SettingsControl& c = Control(id);
    // The comparison is case-sensitive, and an empty prefix selects the first item if there is
    // one.
    for (size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i].starts_with(prefix)) {
            c.selection = int(i);
            return true;
        }
    return false;
}

int SettingsForm::RadioIndex(std::span<const uint32_t> group) const {
    for (size_t i = 0; i < group.size(); ++i)
        if (Checked(group[i]))
            return int(i);
    return -1;
}

void SettingsForm::SetRadio(std::span<const uint32_t> group, int index) {
    for (size_t i = 0; i < group.size(); ++i)
        SetChecked(group[i], int(i) == index);
}

void SettingsForm::ClickRadio(uint32_t id) {
    auto found = index_.find(id);
    if (found == index_.end() || !IsRadio(controls_[found->second]))
        return;
    // A group runs from a control that starts one to the next such control of the same page.
    const int page = controls_[found->second].page;
    // With WS_GROUP on controls 5 and 9 and a click on 7, the walk back stops at 5 and the loop
    // below covers 5 to 8. Controls in between that are no radio buttons are left alone.
    size_t first = found->second;
    while (first > 0 && !(controls_[first].style & dlg::WS_GROUP) && controls_[first - 1].page == page)
        --first;
    for (size_t i = first; i < controls_.size() && controls_[i].page == page; ++i) {
        if (i > first && (controls_[i].style & dlg::WS_GROUP))
            break;
        if (IsRadio(controls_[i]))
            controls_[i].checked = i == found->second;
    }
}

void SettingsForm::ShowPage(int page) {
    // Frame controls keep their state. For page controls this overwrites what the template or
    // Show() set, so single controls must be hidden after the page is shown.
    for (SettingsControl& c : controls_)
        if (c.page >= 0)
            c.visible = c.page == page;
}

SettingsValues SettingsForm::Values() const {
    SettingsValues values;
    // Going through the index leaves out controls without an id and repeated ids.
    for (const auto& [id, i] : index_)
        values[id] = {controls_[i].text, controls_[i].checked, controls_[i].selection};
    return values;
}

} // namespace qor

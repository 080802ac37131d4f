// The controls of a tabbed settings dialog without their windows: every control of the frame
// template and of each page template, read from the compiled templates, with what a window would
// show (text, check state, list items and selection, enabled, visible). The dialog's rules work
// on this form alone; the wx dialog only copies it into its controls and reads the user's input
// back, so every rule is tested without a display.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qor {

struct SettingsControl {
    uint32_t id = 0;
    std::string className; // as the template names it ("Button", "ComboBox", ...)
    uint32_t style = 0;
    int page = -1; // index of its page template, -1 for the frame
    std::string text;
    bool checked = false;
    int selection = -1;
    std::vector<std::string> items;
    std::vector<int> itemData; // one per item
    bool enabled = true;
    bool visible = true;
    bool readOnly = false; // an edit that shows its text but takes no typing
};

// What the user can change of a control, for the comparison with an earlier state.
struct SettingsValue {
    std::string text;
    bool checked = false;
    int selection = -1;
    bool operator==(const SettingsValue&) const = default;
};
using SettingsValues = std::map<uint32_t, SettingsValue>;

class SettingsForm {
public:
    // The controls of the frame template and of each page template, in that order. Nothing,
    // with `error` set, when a template is missing or malformed.
    static std::optional<SettingsForm> FromTemplates(uint32_t frameId, std::span<const uint32_t> pageIds,
                                                     std::string& error);

    bool Has(uint32_t id) const { return index_.count(id) != 0; }
    // Every control in template order, the frame's first.
    const std::vector<SettingsControl>& Controls() const { return controls_; }
    // The control with the id. An id no template holds is a programming fault; it answers with
    // a control of its own that nothing shows.
    const SettingsControl& Control(uint32_t id) const;
    SettingsControl& Control(uint32_t id);
    // The page index of the control; -1 for the frame or an unknown id.
    int PageOf(uint32_t id) const;

    const std::string& Text(uint32_t id) const { return Control(id).text; }
    void SetText(uint32_t id, std::string text) { Control(id).text = std::move(text); }
    bool Checked(uint32_t id) const { return Control(id).checked; }
    void SetChecked(uint32_t id, bool checked) { Control(id).checked = checked; }
    int Selection(uint32_t id) const { return Control(id).selection; }
    // -1 (or any index outside the items) selects nothing.
    void Select(uint32_t id, int index);
    // The text of the selected item; empty without a selection.
    std::string SelectedText(uint32_t id) const;
    // The data of the selected item; -1 without a selection.
    int SelectedData(uint32_t id) const;
    void ClearItems(uint32_t id);
    void AddItem(uint32_t id, std::string text, int data = 0);
    // Selects the first item that begins with `prefix`; false (selection unchanged) when none does.
    bool SelectPrefix(uint32_t id, const std::string& prefix);
    bool Enabled(uint32_t id) const { return Control(id).enabled; }
    void Enable(uint32_t id, bool enabled) { Control(id).enabled = enabled; }
    bool Visible(uint32_t id) const { return Control(id).visible; }
    bool ReadOnly(uint32_t id) const { return Control(id).readOnly; }
    void SetReadOnly(uint32_t id, bool readOnly) { Control(id).readOnly = readOnly; }
    void Show(uint32_t id, bool shown) { Control(id).visible = shown; }

    // The index of the ticked button of a radio group (buttons in value order); -1 for none.
    int RadioIndex(std::span<const uint32_t> group) const;
    // Ticks the button of that index and clears the others; an index outside clears all.
    void SetRadio(std::span<const uint32_t> group, int index);

    // A click on a radio button: it is ticked, the other buttons of its group (from the control
    // that starts the group up to the next one that starts a group) are cleared.
    void ClickRadio(uint32_t id);

    // Shows the controls of one page and hides those of every other page (-1 hides them all).
    void ShowPage(int page);

    // The control the focus goes to, and the edit whose whole text is selected; 0 for none.
    // The window copies them and clears them.
    uint32_t focus = 0;
    uint32_t selectAllOf = 0;

    // The user's values of every control, for a later comparison.
    SettingsValues Values() const;

private:
    std::vector<SettingsControl> controls_;
    std::map<uint32_t, size_t> index_;
    SettingsControl unknown_;
};

} // namespace qor

// What Portscribe's window model needs of the window's controls, by control id and without a
// toolkit: texts, drop-down and list-box items, check boxes and radio buttons, enabling, the
// port-name list views with their in-place editor, the shown page and the title. The wx frame
// implements it over its real controls; tests use a fake that keeps the values in tables.
// Texts are UTF-8. A control that does not exist reads as unchecked, empty or unselected.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::portscribe {

// One row of a port-name list view: the "Port" column, and the parameter the model gives the
// item (key-table row × 256 + element), by which it supplies the "Name" column.
struct PortListRow {
    std::string label;
    uint32_t parameter = 0;
    bool operator==(const PortListRow&) const = default;
};

class ControlSurface {
public:
    virtual ~ControlSurface() = default;

    virtual bool HasControl(uint32_t id) const = 0;
    virtual std::string Text(uint32_t id) const = 0;
    virtual void SetText(uint32_t id, std::string_view text) = 0;
    // The most characters the user can type into an edit control.
    virtual void SetTextLimit(uint32_t id, unsigned limit) = 0;

    // Drop-downs and list boxes: their items, and which are selected (-1: none).
    virtual void SetItems(uint32_t id, const std::vector<std::string>& items) = 0;
    virtual int SelectedItem(uint32_t id) const = 0;
    virtual void SelectItem(uint32_t id, int index) = 0;
    // List boxes that take several selections.
    virtual bool IsMultipleSelection(uint32_t id) const = 0;
    virtual bool IsItemSelected(uint32_t id, int index) const = 0;
    virtual void SetItemSelected(uint32_t id, int index, bool selected) = 0;

    // Check boxes and radio buttons.
    virtual bool IsChecked(uint32_t id) const = 0;
    virtual void SetChecked(uint32_t id, bool checked) = 0;

    virtual void Enable(uint32_t id, bool enable) = 0;
    // Repaints the control, whose colours the model's ColourOf may have changed.
    virtual void Redraw(uint32_t id) = 0;

    // Port-name list views: the rows (the "Name" column is asked of the model), one row's
    // repaint, and the in-place editor over a row's "Name" cell.
    virtual void SetPortRows(uint32_t listId, const std::vector<PortListRow>& rows) = 0;
    virtual void RedrawPortRow(uint32_t listId, int index) = 0;
    // Scrolls the row into view, places the editor over its "Name" cell with the text, all of
    // it selected, shows and focuses it.
    virtual void ShowNameEditor(uint32_t listId, int index, std::string_view text) = 0;
    virtual std::string NameEditorText() const = 0;
    virtual void HideNameEditor() = 0;

    // Shows the page's controls and help, hiding the others; selects its tab when asked.
    virtual void ShowPage(int page, bool selectTab) = 0;
    virtual void SetTitle(std::string_view title) = 0;
};

} // namespace qor::portscribe

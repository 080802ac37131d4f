// The main window's controls as the window model sees them (ControlSurface): the page controls
// found by their template ids under the window's panel, the two port-name list views with an
// in-place name editor laid over a row's "Name" cell, the help box of each page and the tab
// strip. The model supplies the port names and the colours; the editor's Up, Down and Return
// keys and its loss of focus go back to it.
#pragma once
#include "platform/DialogPageHost.h"
#include "portscribe/ControlSurface.h"
#include "portscribe/PageTable.h"

#include <array>
#include <map>
#include <wx/colour.h>
#include <wx/window.h>

class wxHtmlWindow;
class wxListCtrl;
class wxTextCtrl;

namespace qor {
class QorTabControl;
}

namespace qor::portscribe {

class PortscribeModel;

// The id of the port-name editor.
inline constexpr int NameEditorId = 14099;

class WxControlSurface : public ControlSurface {
public:
    // The panel holds every control; pages shows and hides the pages' controls. helpBoxes are
    // in PageTable order.
    WxControlSurface(wxWindow* panel, DialogPageHost& pages, QorTabControl* tabs,
                     std::array<wxHtmlWindow*, PageTable.size()> helpBoxes);

    // The model that names the ports and colours the controls; set before the first page shows.
    void SetModel(PortscribeModel* model) { model_ = model; }

    bool HasControl(uint32_t id) const override;
    std::string Text(uint32_t id) const override;
    void SetText(uint32_t id, std::string_view text) override;
    void SetTextLimit(uint32_t id, unsigned limit) override;
    void SetItems(uint32_t id, const std::vector<std::string>& items) override;
    int SelectedItem(uint32_t id) const override;
    void SelectItem(uint32_t id, int index) override;
    bool IsMultipleSelection(uint32_t id) const override;
    bool IsItemSelected(uint32_t id, int index) const override;
    void SetItemSelected(uint32_t id, int index, bool selected) override;
    bool IsChecked(uint32_t id) const override;
    void SetChecked(uint32_t id, bool checked) override;
    void Enable(uint32_t id, bool enable) override;
    void Redraw(uint32_t id) override;
    void SetPortRows(uint32_t listId, const std::vector<PortListRow>& rows) override;
    void RedrawPortRow(uint32_t listId, int index) override;
    void ShowNameEditor(uint32_t listId, int index, std::string_view text) override;
    std::string NameEditorText() const override;
    void HideNameEditor() override;
    void ShowPage(int page, bool selectTab) override;
    void SetTitle(std::string_view title) override;

    // The editor while it is shown, else null.
    wxTextCtrl* NameEditor() const { return shownEditor_; }
    wxListCtrl* PortList(uint32_t listId) const;

private:
    wxWindow* Find(uint32_t id) const;
    wxTextCtrl* EditorOf(wxListCtrl* list);
    void OnEditorKey(wxKeyEvent& event);
    void OnEditorFocusLost(wxFocusEvent& event);
    // Ends the editing once the edited list has scrolled: the editor would no longer sit over its
    // row.
    void EndEditingIfScrolled();

    struct PlainColours {
        wxColour foreground, background;
    };

    wxWindow* panel_;
    DialogPageHost& pages_;
    QorTabControl* tabs_;
    std::array<wxHtmlWindow*, PageTable.size()> helpBoxes_;
    PortscribeModel* model_ = nullptr;
    std::map<wxListCtrl*, wxTextCtrl*> editors_;
    wxTextCtrl* shownEditor_ = nullptr;
    // The edited list's top row once the editor was placed; -1 until the list has settled.
    long editedTopItem_ = -1;
    // Hiding or moving the editor takes its focus; that is no end of the editing.
    bool movingEditor_ = false;
    std::map<uint32_t, PlainColours> plainColours_;
};

} // namespace qor::portscribe

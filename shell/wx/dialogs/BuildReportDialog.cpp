// The Build Report window; see BuildReportDialog.h.
#include "shell/wx/dialogs/BuildReportDialog.h"

#include "platform/wx/WxText.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

namespace qor {

CReport::CReport(wxWindow* parent, const BuildReportRows& rows, std::function<void(const std::string& path)> openFile)
    : QorDialog(parent, TemplateId) {
    if (auto* list = dynamic_cast<wxListCtrl*>(Item(IdList))) {
        list->SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
        // The columns share this width by percentage: at 400 pixels they get 100, 100, 100 and 60,
        // which leaves a tenth of the list free.
        const int width = list->GetClientSize().x;
        const struct {
            const char* title;
            int percent;
        } columns[] = {{"Segment", 25}, {"Start", 25}, {"End", 25}, {"Size", 15}};
        for (int c = 0; c < 4; ++c)
            list->AppendColumn(columns[c].title, wxLIST_FORMAT_LEFT, width * columns[c].percent / 100);
        long index = 0;
        for (const std::vector<std::string>& row : rows.ListRows()) {
            // A row without cells still takes a blank line, so the list shows as many lines as
            // ListRows returns.
            list->InsertItem(index, row.empty() ? wxString() : ToWx(row[0]));
            // Cell 0 went in with InsertItem. A short row leaves its last cells blank, and cells
            // past the fourth are dropped.
            for (size_t cell = 1; cell < row.size() && cell < 4; ++cell)
                list->SetItem(index, long(cell), ToWx(row[cell]));
            ++index;
        }
    }
    for (uint32_t id : {IdStackLabel, IdStackTop, IdDetailedMap})
        if (wxWindow* window = Item(id))
            window->Show(rows.withProject);
    if (auto* stack = dynamic_cast<wxListBox*>(Item(IdStackTop)); stack && rows.withProject)
        stack->Append(ToWx(rows.stackTop));
    // The handler keeps its own copy of the path, since `rows` is just a reference that may be
    // gone when the button is pressed. With an empty openFile the button does nothing, and a press
    // leaves the report open.
    Bind(
        wxEVT_BUTTON,
        [mapPath = rows.mapPath, openFile = std::move(openFile)](wxCommandEvent&) {
            if (openFile)
                openFile(mapPath);
        },
        WxControlFactory::WxIdOf(IdDetailedMap));
}

} // namespace qor

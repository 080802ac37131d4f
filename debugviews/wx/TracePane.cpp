// The build pane's Trace page; see TracePane.h.
#include "debugviews/wx/TracePane.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace qor {

// The list is handed this pane's own row model, while the engine is kept by reference and must
// outlive the pane.
TracePane::TracePane(wxWindow* parent, QorTrace& trace) : wxPanel(parent, wxID_ANY), trace_(trace) {
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, "Trace ");
    group->GetStaticBox()->SetId(GroupId);
    auto* enable = new wxCheckBox(group->GetStaticBox(), EnableId, "ON");
    auto* hold = new wxCheckBox(group->GetStaticBox(), HoldId, "Hold");
    auto* clear = new wxButton(group->GetStaticBox(), ClearId, "Clear Buffer");
    group->Add(enable, 0, wxALL, 2);
    group->Add(hold, 0, wxALL, 2);
    group->Add(clear, 0, wxALL, 2);
    list_ = new TraceListView(this, ListId, trace_, rows_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(group, 0, wxEXPAND);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);

    // SetValue sends no check box event, so showing the engine's state does not write it back.
    // Hold instead starts off, and the engine is told so directly.
    enable->SetValue(trace_.BuildPaneBoxes().enableChecked);
    trace_.OnHoldCheckBuildPane(false);
    enable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { trace_.OnBuildPaneEnableCheck(event.IsChecked()); });
    // An unset traceAllowed disables the box; it is asked at each UI update, so it may be set
    // after construction.
    enable->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(traceAllowed && traceAllowed()); });
    hold->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { trace_.OnHoldCheckBuildPane(event.IsChecked()); });
    // The engine's flag is cleared when the tab comes or goes: the box shows the flag.
    hold->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(trace_.BuildPaneBoxes().hold); });
    // Clearing goes through the list so that the model, the engine's queue and the displayed count
    // change together.
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { list_->ClearRows(); });
}

} // namespace qor

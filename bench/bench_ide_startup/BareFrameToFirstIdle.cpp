// The peer of the IDE's start-up: the least a program showing a source needs, a frame holding one
// wxStyledTextCtrl, shown and run to the first moment its event loop is idle, then left at once
// as the IDE's side is.
#include <cstdlib>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

namespace {

class BareApp : public wxApp {
public:
    bool OnInit() override {
        Bind(wxEVT_IDLE, [](wxIdleEvent&) { std::_Exit(0); });
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(1024, 768));
        new wxStyledTextCtrl(frame, wxID_ANY);
        frame->Show();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(BareApp);

// The IDE as its users start it (the program's own application object, settings, frame, menus,
// bars and panes), ending at the first moment its event loop has nothing left to do: the
// benchmark's measure of start-up. Leaving then, without tearing the windows down, keeps the
// exit out of the figure.
#include "shell/wx/app/QorApp.h"

#include <cstdlib>
#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(qor::CQorApp);

int main(int argc, char** argv) {
    auto* app = new qor::CQorApp;
    app->Bind(wxEVT_IDLE, [](wxIdleEvent&) { std::_Exit(0); });
    wxApp::SetInstance(app);
    return wxEntry(argc, argv);
}

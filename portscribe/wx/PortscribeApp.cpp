#include "portscribe/wx/PortscribeApp.h"

#include "portscribe/wx/PortscribeFrame.h"

#include <cstdio>
#include <wx/image.h>

namespace qor::portscribe {

// The toolkit's own command-line parsing is not used: the one argument is a file name, whatever
// it looks like.
bool PortscribeApp::OnInit() {
    if (argc > 2) {
        std::fprintf(stderr, "usage: portscribe [FILE.ucf]\n");
        return false;
    }
    wxInitAllImageHandlers();
    PortscribeWindowSetup setup;
    if (argc == 2)
        setup.commandLineFile = std::string(argv[1].fn_str());
    auto* frame = new PortscribeFrame(setup);
    frame->Show();
    SetTopWindow(frame);
    return true;
}

} // namespace qor::portscribe

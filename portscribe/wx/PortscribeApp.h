// The Portscribe program's application object: one main window, which loads the configuration
// file named as the program's one argument.
#pragma once
#include <wx/app.h>

namespace qor::portscribe {

class PortscribeApp : public wxApp {
public:
    bool OnInit() override;
};

} // namespace qor::portscribe

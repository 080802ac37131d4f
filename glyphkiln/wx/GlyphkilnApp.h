// The Glyphkiln program's application object: one window, whose settings come from the user's
// Glyphkiln.ini. The program takes no command line.
#pragma once
#include <wx/app.h>

namespace qor::glyphkiln {

class GlyphkilnApp : public wxApp {
public:
    bool OnInit() override;
};

} // namespace qor::glyphkiln

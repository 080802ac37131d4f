/*
 * Sets up the image handlers, then creates and shows the main window; returning true lets the
 * event loop start.
 */
#include "glyphkiln/wx/GlyphkilnApp.h"

#include "glyphkiln/GlyphkilnSettings.h"
#include "glyphkiln/wx/GlyphkilnFrame.h"

#include <wx/image.h>

namespace qor::glyphkiln {

bool GlyphkilnApp::OnInit() {
    wxInitAllImageHandlers();
    auto* frame = new GlyphkilnFrame(GlyphkilnSettingsFile());
    frame->Show();
    SetTopWindow(frame);
    return true;
}

} // namespace qor::glyphkiln

// A picture of a window as it appears on the screen, for the scripted runs of the programs
// and the GUI smoke tests.
#pragma once
#include <string>
#include <wx/window.h>

namespace qor {

// Saves the window as a PNG file; false with the reason. Whatever covers the window on the
// screen is in the picture too.
bool SaveWindowScreenshot(wxWindow* window, const std::string& path, std::string& error);

} // namespace qor

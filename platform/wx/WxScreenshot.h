// A picture of a window, for the scripted runs of the programs
// and the GUI smoke tests.
#pragma once
#include <string>
#include <wx/window.h>

namespace qor {

// Saves the window as a PNG file; false with the reason. The window is drawn as it is, whatever
// covers it on the screen.
bool SaveWindowScreenshot(wxWindow* window, const std::string& path, std::string& error);

} // namespace qor

// What a scripted run asks of the started program: a picture of the main window and a report of
// what it shows, written once the window has been drawn.
#pragma once
#include <string>
#include <vector>
#include <wx/window.h>

namespace qor {

// Saves the window as it appears on the screen as a PNG file; false with the reason.
bool SaveWindowScreenshot(wxWindow* window, const std::string& path, std::string& error);
bool WriteReportLines(const std::string& path, const std::vector<std::string>& lines, std::string& error);

} // namespace qor

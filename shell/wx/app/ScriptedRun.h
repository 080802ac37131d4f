// What a scripted run asks of the started program: a picture of the main window and a report of
// what it shows, written once the window has been drawn.
#pragma once
#include "platform/wx/WxScreenshot.h"

#include <string>
#include <vector>
#include <wx/window.h>

namespace qor {

bool WriteReportLines(const std::string& path, const std::vector<std::string>& lines, std::string& error);

} // namespace qor

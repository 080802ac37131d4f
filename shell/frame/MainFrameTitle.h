// The main window's title: the frame's own title ("Qorlan", or "Qorlan - <project>" while a
// project is open), followed by the title of the active document while one is open
// ("Qorlan - main.s"), so that the task bar and window list tell the user what is being edited.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// An empty document title (no document open) gives the frame's title alone.
std::string MainFrameTitle(std::string_view frameTitle, std::string_view activeDocumentTitle);

} // namespace qor

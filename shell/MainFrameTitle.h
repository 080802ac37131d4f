// The main window's title: the program's name, followed by the title of the active document
// while one is open ("Qorlan - main.s"), so that the task bar and window list tell the user what
// is being edited.
#pragma once
#include <string>
#include <string_view>

namespace qor {

inline constexpr const char* ProgramTitle = "Qorlan";

// An empty document title (no document open) gives the program's name alone.
std::string MainFrameTitle(std::string_view activeDocumentTitle);

} // namespace qor

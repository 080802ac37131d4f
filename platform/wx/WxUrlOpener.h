// Opens a web address in the user's browser through the desktop's opener (xdg-open). The address
// is the opener's one argument, never part of a command line, so no text of it can become a
// command.
#pragma once
#include <wx/string.h>

namespace qor {

// True when the opener was started.
bool OpenUrlInBrowser(const wxString& address);

} // namespace qor

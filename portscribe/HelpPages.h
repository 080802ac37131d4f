// The help text of each page of Portscribe's main window, as small HTML documents for the
// window's HTML help box, found by the id of the page's help box.
#pragma once

namespace qor::portscribe {

// The page's help text, or null for an id no page has.
const char* LoadHelpText(int helpBoxId);

} // namespace qor::portscribe

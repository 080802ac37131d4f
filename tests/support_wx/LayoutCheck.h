// What a user would find cut or covered in a window laid out from dialog units: a control whose
// text (measured with the control's own font, with the room the toolkit's frame and buttons of
// the control take) is wider or taller than the control, and shown sibling controls that partly
// cover one another. A control lying wholly inside another (a group box, a tab strip) is its
// content, not a covering.
#pragma once
#include <set>
#include <string>
#include <vector>

class wxWindow;

namespace qor::test {

// One line per fault, naming the control by its id, class and text. The fields named in
// `scrolling` hold texts of any length (a file path) that the user scrolls through.
std::vector<std::string> LayoutFaults(wxWindow* top, const std::set<int>& scrolling = {});

// Takes the fault list as a test's failure message.
std::string LayoutFaultText(const std::vector<std::string>& faults);

} // namespace qor::test

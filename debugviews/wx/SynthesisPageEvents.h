// The synthesis page's controls in the debug bar's window wired to the page: every edit acts
// when it loses the focus, the check boxes when clicked, the slot combo fills its drop-down with
// the slot chain, the spin and the buttons "Refresh", "LNK" and "MP" (the algorithm-memory
// dialog) run their commands.
#pragma once

namespace qor {

class CDebugWyx;
class SynthesisPage;

// The page must outlive the window's controls.
void BindSynthesisPage(CDebugWyx& window, SynthesisPage& page);

} // namespace qor

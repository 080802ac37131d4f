// Dragging text out of a window: the owner's bytes offered as plain text, each byte as its
// windows-1252 character (the codes that set leaves undefined as the control characters of the
// same number), so that every byte reaches the drop target as one distinct character.
#pragma once
#include "debugviews/TextDrag.h"

class wxWindow;

namespace qor {

// Runs the drag loop from `origin` with copy and move allowed. True unless the loop itself
// failed: a drag cancelled with Escape, dropped nowhere or with nothing to drag is no failure.
bool RunDragDrop(wxWindow* origin, const TextDrag& owner);

} // namespace qor

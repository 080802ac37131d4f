// Where a trace row's click lands: the whole source line of the statement selected, from the
// start of the line to the editor's own end of it, whatever line ends the file has.
#pragma once
#include <cstdint>

namespace qor {

class IEditorControl;

void SelectWholeSourceLine(IEditorControl& editor, int32_t line);

} // namespace qor

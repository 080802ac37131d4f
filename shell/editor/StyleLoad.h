// Loading a style configuration into a set: from a ".sec" file of the configuration folder or
// from a compiled-in resource. A text that cannot be had leaves the set as it was, so the caller
// keeps its configuration; otherwise the set is emptied and filled from the text, and when an
// editor is given the text goes into it first, so that errors appear as annotations under their
// lines.
#pragma once
#include "shell/editor/SciConfigSource.h"
#include "shell/styles/StylePropertySet.h"

#include <string>
#include <string_view>

namespace qor {

class IEditorControl;

// Parses a loaded source into the emptied set; true when the whole text was accepted.
bool ParseStyleSource(StylePropertySet& set, SciConfigSource& source, IEditorControl* editor);

// folder/name.sec; false when the file cannot be read or is empty, or does not parse.
bool LoadStyleFile(StylePropertySet& set, const std::string& name, const std::string& folder, IEditorControl* editor,
                   const StyleTraceSink& trace = TraceToStandardError);

// The built-in configuration or sample of that resource id; false when there is none or it does
// not parse.
bool LoadStyleResource(StylePropertySet& set, int resourceId, IEditorControl* editor,
                       const StyleTraceSink& trace = TraceToStandardError);

} // namespace qor

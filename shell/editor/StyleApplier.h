// Sends a parsed style configuration to one editor control for one language ("cpp", "asm",
// "wyx"): default style and style copies, keyword lists, tab and indent settings, margins,
// the word-highlight indicator, the fold margin, the caret, and the language's own styles. The
// messages go through IEditorControl::SendEditor in the control's numbering and in a fixed
// order, so that what an editor looks like depends only on the configuration.
//
// The control of wx 3.2 knows every message sent here except the caret-line frame (2705): the
// wx editor drops it, so the caret line is highlighted without a frame there.
#pragma once
#include "shell/styles/StylePropertySet.h"

#include <string_view>

namespace qor {

class IEditorControl;

// True when the configuration has a style block for the language (by name, or through a word
// list holding it). A configuration without any "style." statement sends nothing.
bool ApplyEditorProperties(StylePropertySet& set, IEditorControl& editor, std::string_view language);

// Applies one attribute list to one style; bold, italics, underline and end-of-line fill are
// always sent, so a style line without "bold" switches bold off.
void ApplyStyleAttributes(IEditorControl& editor, int style, const SciProperties::Attribute* first);

// Sends the numbered word lists among the children starting at `firstChild` as keyword sets;
// true when at least one was sent.
bool ApplyKeywordLists(IEditorControl& editor, const PropertyNode* firstChild);

} // namespace qor

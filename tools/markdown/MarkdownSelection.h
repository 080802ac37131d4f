// Selecting words with the mouse and the texts that leave the page: the selection between the
// press point and the current point, the selection as text for the clipboard or a drag, and
// the one item of the context menu.
#pragma once
#include "tools/markdown/MarkdownDoc.h"

#include <string>

namespace qor {

struct PagePoint {
    int x = 0;
    int y = 0;
};

// Marks the words between the two page points. Points closer vertically than `lineHeight`
// select along one line: the words whose centre lies strictly between the two x on the lines at
// the middle y. Otherwise the upper point starts and the lower point ends the selection. True
// when any word's mark changed.
bool SelectBetween(MarkdownDoc& doc, PagePoint press, PagePoint current, int lineHeight);

// Clears every mark; true when any was set.
bool ClearSelection(MarkdownDoc& doc);

// The selected words in page order, one blank apart (none before a glued word); a word that
// starts another block begins a new line (CR LF) with a tab for each indent level.
std::string SelectionText(const MarkdownDoc& doc);

// The words of a link, one blank apart (none before a glued word).
std::string LinkText(const MarkdownDoc& doc, int link);

struct ContextCopy {
    std::string label; // the menu item
    std::string text;  // what the item copies
};

// The context menu's item for a right click on `word`: the selection when the word is part of a
// non-empty one, else the word's link, else the word.
ContextCopy ContextCopyFor(const MarkdownDoc& doc, int word);

} // namespace qor

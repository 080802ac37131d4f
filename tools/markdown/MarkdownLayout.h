// Places the words of a parsed page for a client width: paragraphs one below the other, words
// wrapped at the right limit in groups that hold together (a word and the glued words after
// it), and finds the word under a point of the page.
#pragma once
#include "tools/markdown/MarkdownDoc.h"

namespace qor {

struct MarkdownExtent {
    int width = 0;
    int height = 0;
};

// Sets every block's and word's position; answers the content's size.
MarkdownExtent LayoutMarkdown(MarkdownDoc& doc, int clientWidth);

// The word whose box, widened by half a blank on either side, holds the page point; -1 when
// none does.
int WordAt(const MarkdownDoc& doc, int x, int y);

// The block that holds the page's y, or -1.
int BlockAt(const MarkdownDoc& doc, int y);

} // namespace qor

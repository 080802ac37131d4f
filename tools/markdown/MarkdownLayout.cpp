/*
 * Turns the measured words of a page into positions and answers which block or word lies at a
 * point. LayoutMarkdown walks the blocks from top to bottom and writes x and y into the document
 * itself, so it has to run again after a new parse or width. BlockAt and WordAt read those
 * positions and rely on blocks that follow each other without gaps.
 */
#include "tools/markdown/MarkdownLayout.h"

#include <algorithm>

namespace qor {

namespace {

constexpr int PageTop = 4;
constexpr int BlockLeft = 12;
constexpr int QuoteLeft = 28;
constexpr int ListIndent = 16;
constexpr int CodeIndent = 12;
constexpr int RightMargin = 12;
constexpr int CodeRightMargin = 24;
constexpr int BlockGap = 4;
constexpr int RuleOffset = 4;

} // namespace

MarkdownExtent LayoutMarkdown(MarkdownDoc& doc, int clientWidth) {
    MarkdownExtent extent;
    int y = PageTop;
    for (MarkdownBlock& block : doc.blocks) {
        block.x = BlockLeft;
        block.y = y;
        // A quoted code block at list level 1 starts at 28 + 16 + 12 = 56.
        const int left =
            (block.quote ? QuoteLeft : BlockLeft) + ListIndent * block.listLevel + (block.code ? CodeIndent : 0);
        const int right = clientWidth - (block.code ? CodeRightMargin : RightMargin);
        int lineY = y + (block.rule ? RuleOffset : 0);
        int x = left;
        int tallest = 0;
        for (int first = block.firstWord; first < block.endWord;) {
            int end = first + 1;
            int groupWidth = doc.words[static_cast<size_t>(first)].width;
            while (end < block.endWord && doc.words[static_cast<size_t>(end)].glued)
                groupWidth += doc.words[static_cast<size_t>(end++)].width;
            const MarkdownWord& lead = doc.words[static_cast<size_t>(first)];
            const int blank = doc.fonts[static_cast<size_t>(lead.font)].blankWidth;
            if (first != block.firstWord)
                x += blank;
            // The margin counts here on top of right: at client width 400 plain text has right
            // 388, and a group must end by 376. When the first group of a block is too wide,
            // tallest is still 0, so no empty line appears above it.
            if (lead.hardBreak || x + groupWidth + RightMargin > right) {
                lineY += tallest;
                tallest = 0;
                x = left;
            }
            x += 4 * blank * lead.indent;
            for (int i = first; i < end; ++i) {
                MarkdownWord& word = doc.words[static_cast<size_t>(i)];
                word.x = x;
                word.y = lineY;
                x += word.width;
                tallest = std::max(tallest, word.height);
            }
            first = end;
        }
        // A block without words still gets a height: 4, or 8 for a rule.
        block.height = lineY + tallest + BlockGap - block.y;
        y = block.y + block.height;
        extent.height = std::max(extent.height, y);
        // Blocks record no width of their own; nothing scrolls sideways.
        extent.width = std::max(extent.width, block.x);
    }
    return extent;
}

int BlockAt(const MarkdownDoc& doc, int y) {
    // Finds the first block that starts below y; the one before it is the only candidate.
    const auto after = std::upper_bound(doc.blocks.begin(), doc.blocks.end(), y,
                                        [](int at, const MarkdownBlock& block) { return at < block.y; });
    if (after == doc.blocks.begin())
        return -1;
    const MarkdownBlock& block = *(after - 1);
    return y < block.y + block.height ? static_cast<int>(after - 1 - doc.blocks.begin()) : -1;
}

int WordAt(const MarkdownDoc& doc, int x, int y) {
    const int at = BlockAt(doc, y);
    if (at < 0)
        return -1;
    const MarkdownBlock& block = doc.blocks[static_cast<size_t>(at)];
    for (int i = block.firstWord; i < block.endWord; ++i) {
        const MarkdownWord& word = doc.words[static_cast<size_t>(i)];
        // With a blank of 5, half is 2: between a word ending at 50 and the next at 55, x 52
        // belongs to neither.
        const int half = doc.fonts[static_cast<size_t>(word.font)].blankWidth / 2;
        if (y >= word.y && y < word.y + word.height && x >= word.x - half && x < word.x + word.width + half)
            return i;
    }
    return -1;
}

} // namespace qor

/*
 * Marks words by comparing their laid-out boxes with two page points, and builds text from the
 * marks. The marks live in the words themselves: SelectBetween and ClearSelection write what
 * SelectionText and ContextCopyFor read later. The positions must come from a finished layout.
 */
#include "tools/markdown/MarkdownSelection.h"

#include <algorithm>
#include <cstdlib>

namespace qor {

namespace {

bool Crosses(const MarkdownWord& word, int y) {
    return y >= word.y && y < word.y + word.height;
}

int Centre(const MarkdownWord& word) {
    return word.x + word.width / 2;
}

// Answers whether the mark changed; callers join it with |=, which, unlike ||, still marks the
// remaining words.
bool Mark(MarkdownWord& word, bool selected) {
    const bool changed = word.selected != selected;
    word.selected = selected;
    return changed;
}

void AppendWord(std::string& out, const MarkdownWord& word, int& lastBlock) {
    if (!out.empty()) {
        // A wrap or hard break inside a block starts no new line in the text. The first word
        // copied gets no tabs, whatever its indent.
        if (word.block != lastBlock) {
            out += "\r\n";
            out.append(static_cast<size_t>(word.indent), '\t');
        } else if (!word.glued) {
            out += ' ';
        }
    }
    out += word.text;
    lastBlock = word.block;
}

} // namespace

bool SelectBetween(MarkdownDoc& doc, PagePoint press, PagePoint current, int lineHeight) {
    bool changed = false;
    // With a line height of 16, y 100 and 110 select along y 105. A press without movement leaves
    // left equal to right, so no centre fits between.
    if (std::abs(press.y - current.y) < lineHeight) {
        const int middle = (press.y + current.y) / 2;
        const int left = std::min(press.x, current.x), right = std::max(press.x, current.x);
        for (MarkdownWord& word : doc.words)
            changed |= Mark(word, Crosses(word, middle) && Centre(word) > left && Centre(word) < right);
        return changed;
    }
    // Ordered by y, so dragging up selects the same words as dragging down.
    const PagePoint upper = press.y < current.y ? press : current;
    const PagePoint lower = press.y < current.y ? current : press;
    for (const MarkdownBlock& block : doc.blocks) {
        const int bottom = block.y + block.height;
        const bool holdsUpper = upper.y >= block.y && upper.y < bottom;
        const bool holdsLower = lower.y >= block.y && lower.y < bottom;
        const bool whole = block.y > upper.y && bottom <= lower.y;
        for (int i = block.firstWord; i < block.endWord; ++i) {
            MarkdownWord& word = doc.words[static_cast<size_t>(i)];
            bool selected = whole;
            // Press (50, 20) and current (30, 60) in one block mark the words on the line at 20
            // with centres beyond 50, the lines between, and the words at 60 with centres before
            // 30.
            if (holdsUpper || holdsLower) {
                // A word tall enough to cross both points has to meet both x limits.
                if (Crosses(word, upper.y))
                    selected = Centre(word) > upper.x && (!Crosses(word, lower.y) || Centre(word) < lower.x);
                else if (Crosses(word, lower.y))
                    selected = Centre(word) < lower.x;
                else
                    selected = word.y > upper.y && word.y + word.height <= lower.y;
            }
            changed |= Mark(word, selected);
        }
    }
    return changed;
}

bool ClearSelection(MarkdownDoc& doc) {
    bool changed = false;
    for (MarkdownWord& word : doc.words)
        changed |= Mark(word, false);
    return changed;
}

std::string SelectionText(const MarkdownDoc& doc) {
    std::string out;
    int lastBlock = -1;
    for (const MarkdownWord& word : doc.words)
        if (word.selected)
            AppendWord(out, word, lastBlock);
    return out;
}

std::string LinkText(const MarkdownDoc& doc, int link) {
    std::string out;
    for (const MarkdownWord& word : doc.words) {
        if (word.link != link)
            continue;
        if (!out.empty() && !word.glued)
            out += ' ';
        out += word.text;
    }
    return out;
}

ContextCopy ContextCopyFor(const MarkdownDoc& doc, int word) {
    const MarkdownWord& clicked = doc.words[static_cast<size_t>(word)];
    if (clicked.selected) {
        std::string selection = SelectionText(doc);
        // Empty when the marked words hold no text; the link or word is offered then.
        if (!selection.empty())
            return {"Copy Selection to Clipboard", std::move(selection)};
    }
    std::string text = clicked.link >= 0 ? LinkText(doc, clicked.link) : clicked.text;
    return {"Copy " + text + " to Clipboard", text};
}

} // namespace qor

// One Markdown page as parsed: its fonts, paragraphs (blocks), words and links. The rules are
// this viewer's own, not CommonMark's: a code block wraps like a paragraph, a '#' in its first
// column still starts a heading, numbered items show bullets. Words are measured while they are
// parsed; MarkdownLayout places them.
#pragma once
#include "tools/markdown/TextMeasurer.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct MarkdownFont {
    float scale = 1.0f;
    uint8_t style = 0;
    MarkdownFontKey key;
    int lineHeight = 0;
    int blankWidth = 0;
};

struct MarkdownWord {
    std::string text; // the page's bytes, markup and escaping backslashes removed
    int x = 0, y = 0, width = 0, height = 0;
    int indent = 0; // levels of four blank widths
    int font = 0;
    int link = -1;
    int block = 0;
    bool hardBreak = false; // starts a new line
    bool glued = false;     // no blank in front
    bool selected = false;
};

struct MarkdownBlock {
    int firstWord = 0, endWord = 0;
    int x = 0, y = 0, height = 0;
    bool quote = false, code = false, rule = false, heading = false;
    int listLevel = 0;

    bool HasWords() const { return endWord > firstWord; }
};

struct MarkdownLink {
    std::string name; // the reference name; empty for inline links and bare addresses
    std::string target;
    std::string title;
    int firstWord = -1;
    bool named = false;
    bool image = false;
    bool hovered = false;
};

class MarkdownDoc {
public:
    static constexpr float BaseSize = 12.0f;

    // Replaces the page with the text parsed and measured; an empty text gives an empty page.
    void Parse(std::string_view text, TextMeasurer& measurer);
    void Clear();

    // The point size of a font of that scale: trunc(12 x scale).
    static int PointsFor(float scale);
    // The text a word shows: in code (fixed pitch) its tabs expanded with blanks to the next
    // multiple of three columns, else the text itself.
    static std::string DisplayText(const MarkdownWord& word, const MarkdownFont& font);

    std::vector<MarkdownFont> fonts;
    std::vector<MarkdownBlock> blocks;
    std::vector<MarkdownWord> words;
    std::vector<MarkdownLink> links;
};

} // namespace qor

// The page parser's rules, each shown on the smallest page that has it: headings and their
// scales, setext headings and rules, lists, emphasis runs, line breaks, code blocks, links and
// escapes.
#include "tests/tools/support/FixedMeasurer.h"
#include "tools/markdown/MarkdownDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;
using qor::test::FixedMeasurer;

namespace {

// The measurer ends with this call; the tests read only the words, fonts, blocks and links stored
// in the returned page.
MarkdownDoc Parse(std::string_view text) {
    FixedMeasurer measurer;
    MarkdownDoc doc;
    doc.Parse(text, measurer);
    return doc;
}

// The words of a page, "|" between blocks: each word's text, then "/" + points when not 12,
// "b", "i", "f" for bold, italic, fixed pitch, "^" for a hard break, "+" for a glued word.
std::string Words(const MarkdownDoc& doc) {
    std::string out;
    int block = -1;
    // Goes by words, so a block without words leaves no trace in the result: a page of "one" and a
    // rule gives just "one". BlockKinds looks at the blocks themselves.
    for (const MarkdownWord& word : doc.words) {
        // The separator depends on the block of the word before; the first word gets none because
        // the result is still empty.
        if (!out.empty())
            out += word.block != block ? " | " : " ";
        block = word.block;
        const MarkdownFont& font = doc.fonts[static_cast<size_t>(word.font)];
        if (word.glued)
            out += '+';
        if (word.hardBreak)
            out += '^';
        out += word.text;
        if (font.key.points != 12)
            out += "/" + std::to_string(font.key.points);
        // The styles are bits and can be set together, so each is tested by itself; the letters
        // come out in the fixed order b, i, f, as in "h/24bf".
        if (font.style & MarkdownBold)
            out += 'b';
        if (font.style & MarkdownItalic)
            out += 'i';
        if (font.style & MarkdownFixedPitch)
            out += 'f';
    }
    return out;
}

// One row of a table: the name is printed when the row fails, and the expected words use the
// notation of Words.
struct Case {
    const char* name;
    const char* text;
    const char* words;
};

} // namespace

TEST(MarkdownModelParse, WordsFontsAndBlocks) {
    // Some rows differ only in a small point. A dash run right under text makes that text a
    // heading, while after an empty line it is a rule, and then only if a line feed follows.
    // Emphasis toggles: bold text in a heading that is bold already comes out plain, so "**Head**"
    // over dashes gives "Head/15" without the b.
    const Case cases[] = {
        {"paragraph joins lines", "one two\nthree\n", "one two three"},
        {"empty line ends a paragraph", "one\n\ntwo", "one | two"},
        {"CR LF line ends", "one\r\n\r\ntwo\r\n", "one | two"},
        {"heading one #", "# Title\n", "Title/24b"},
        {"heading four #", "#### Four\n", "Four/16b"},
        {"heading seven #", "####### Seven\n", "Sevenb"},
        {"heading ends at empty line", "# T\n\nbody", "T/24b | body"},
        {"closing hashes dropped", "## Two ##\n", "Two/21b"},
        {"hash inside heading kept", "## C# x\n", "C#/21b x/21b"},
        {"setext line ends the paragraph", "Head line\n---\nnext", "Head/15b line/15b | next"},
        {"setext with equals", "Head\n===\n", "Head/18b"},
        {"setext of bold text turns it plain", "**Head**\n---\n", "Head/15"},
        {"dash run under text keeps the rest of its line", "Head\n-tail\n", "Head/15b tail"},
        {"rule after empty line", "one\n\n---\n", "one"},
        {"final dashes without line feed are text", "one\n\n---", "one | ---"},
        {"bullet item", "- a\n- b\n", "^a | ^b"},
        {"numbered item shows no number", "1. first\n22. second\n", "^first | ^second"},
        {"list continuation breaks the line", "- a\ncont\n", "^a ^cont"},
        {"underscores inside a word kept", "snake_case_name", "snake_case_name"},
        {"stars inside a word italicise", "a*b*c", "a +bi +c"},
        {"star emphasis", "*a* and **b** ***c***", "ai and bb cbi"},
        {"underscore emphasis", "_a_ __b__", "ai bb"},
        {"run of four stars literal", "x **** y", "x **** y"},
        {"lone star between blanks literal", "x * y", "x * y"},
        {"two trailing blanks break", "one  \ntwo", "one ^two"},
        {"indented line breaks the next", "    one\ntwo", "one ^two"},
        {"escaped bracket literal", "\\[x]", "[x]"},
        {"escaped star drawn as star", "\\*a\\*", "*a*"},
        {"escaped backslash", "a\\\\b", "a\\b"},
        {"high bytes kept", "caf\xE9 \x80", "caf\xE9 \x80"},
        {"tildes", "~~gone~~ x", "gone x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(Parse(c.text)), c.words) << c.name;
}

// The point size is the base of 12 times the scale with the fraction cut off: 1.8 gives 21.6 and
// so 21, and 1.4 gives 16.8 and so 16. Six or more hashes stay at 12 points and differ from plain
// text by being bold.
TEST(MarkdownModelParse, HeadingScales) {
    const struct {
        const char* text;
        float scale;
        int points;
    } cases[] = {
        {"# a", 2.0f, 24},       {"## a", 1.8f, 21},    {"### a", 1.6f, 19},
        {"#### a", 1.4f, 16},    {"##### a", 1.2f, 14}, {"###### a", 1.0f, 12},
        {"####### a", 1.0f, 12}, {"a\n---", 1.25f, 15}, {"a\n===", 1.5f, 18},
    };
    for (const auto& c : cases) {
        const MarkdownDoc doc = Parse(c.text);
        // Stops the test here if the count is off, as the lines below read word 0 and block 0. It
        // also shows that the underline of a setext heading leaves no word, even without a line
        // feed at the end.
        ASSERT_EQ(doc.words.size(), 1u) << c.text;
        const MarkdownFont& font = doc.fonts[static_cast<size_t>(doc.words[0].font)];
        EXPECT_FLOAT_EQ(font.scale, c.scale) << c.text;
        EXPECT_EQ(font.key.points, c.points) << c.text;
        EXPECT_TRUE(font.style & MarkdownBold) << c.text;
        EXPECT_TRUE(doc.blocks[0].heading) << c.text;
    }
}

TEST(MarkdownModelParse, BlockKinds) {
    const MarkdownDoc doc = Parse("text\n\n---\n> quoted\n\n- item\n\n```\ncode\n```\n");
    std::vector<std::string> kinds;
    // Turns each block into its kind and its number of words, so "quote1" is a quote of one word
    // and a plain paragraph of one word is just "1".
    for (const MarkdownBlock& block : doc.blocks) {
        std::string kind = block.rule ? "rule" : block.quote ? "quote" : block.code ? "code" : "";
        // Added to the kind rather than replacing it, since a block can be a list item and
        // something else at once.
        if (block.listLevel)
            kind += "list";
        // The end index is one past the last word, so a block that shows nothing has both indices
        // equal and gives 0.
        kinds.push_back(kind + std::to_string(block.endWord - block.firstWord));
    }
    // The empty blocks are the line ends of lines that showed nothing (the rule, the fences)
    // where no paragraph was open; the one after the opening fence is part of the code.
    const std::vector<std::string> expected = {"1", "rule0", "0", "quote1", "list1", "code0", "code1", "0"};
    EXPECT_EQ(kinds, expected);
}

TEST(MarkdownModelParse, CodeBlockRules) {
    // A code line is a single word with its blanks inside, and the f closes each word: "a bf cf"
    // is the two words "a b" and "c". Code keeps emphasis and links as text, but a hash or a dash
    // with a blank in column one still acts as markup; one leading blank turns that off.
    const Case cases[] = {
        {"code line is one word in fixed pitch", "```\nint x = 1;\n```\n", "int x = 1;f"},
        {"single line feeds wrap like a paragraph", "```\na b\nc\n```\n", "a bf cf"},
        {"trailing blanks do not break", "```\na  \nb\n```\n", "a  f bf"},
        {"empty line starts a new block", "```\na\n\nb\n```\n", "af | bf"},
        {"hash in column one is a heading", "```\n# h\n```\n", "h/24bf"},
        {"dash and blank is an item", "```\n- i\n```\n", "^if"},
        {"indented by a blank stays code", "```\n # h\n - i\n```\n", " # hf  - if"},
        {"emphasis and links are text", "```\n*a* [b](c)\n```\n", "*a* [b](c)f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(Parse(c.text)), c.words) << c.name;
}

TEST(MarkdownModelParse, Links) {
    // The definition stands after both uses and is written "name" where they say "Name", so it has
    // to be found later in the text and without regard to case.
    const MarkdownDoc doc = Parse("[inline](tgt \"T\") [ref][Name] [Name] ![alt](img.png) http://x.y "
                                  "<https://a.b> [open\n\n[name]: the/target \"Title\" rest\n");
    struct Expect {
        const char* firstWord;
        const char* target;
        const char* title;
        bool image;
    };
    // Listed in the order the links appear on the page. The bare address and the one in angle
    // brackets are links whose shown word is also their target.
    const Expect expected[] = {
        {"inline", "tgt", "T", false},
        {"ref", "the/target", "Title", false}, // one link for both uses of the name
        {"alt", "img.png", "", true},
        {"http://x.y", "http://x.y", "", false},
        {"https://a.b", "https://a.b", "", false},
    };
    // The loop indexes both lists with the same number, so a different count has to stop the test
    // before it.
    ASSERT_EQ(doc.links.size(), std::size(expected));
    for (size_t i = 0; i < doc.links.size(); ++i) {
        const MarkdownLink& link = doc.links[i];
        // A negative index would become a huge one in the cast below, so the test stops here
        // instead of reading outside the words.
        ASSERT_GE(link.firstWord, 0) << i;
        EXPECT_EQ(doc.words[static_cast<size_t>(link.firstWord)].text, expected[i].firstWord) << i;
        EXPECT_EQ(link.target, expected[i].target) << i;
        EXPECT_EQ(link.title, expected[i].title) << i;
        EXPECT_EQ(link.image, expected[i].image) << i;
    }
    // The shortcut use shares the reference's link; "[open" has no "]" and is text.
    EXPECT_EQ(Words(doc), "inline ref Name alt http://x.y https://a.b [open");
    // Compares link indices, not targets: two separate links to the same place would fail here.
    EXPECT_EQ(doc.words[2].link, doc.words[1].link);
    EXPECT_EQ(doc.words[6].link, -1);
    EXPECT_EQ(doc.words.size(), 7u); // the definition line shows nothing
}

TEST(MarkdownModelParse, LinkTextsAndUndefinedLinks) {
    // No blank stands between "see" and the bracket, so "two" is glued to it, while "words"
    // follows a normal blank. Both words carry the same link.
    const MarkdownDoc doc = Parse("see[two words](;IDX;a) [missing] [x](no-close");
    EXPECT_EQ(Words(doc), "see +two words missing [x](no-close");
    EXPECT_EQ(doc.words[1].link, doc.words[2].link);
    // A bracketed name without a definition still becomes a link, with an empty target; the
    // unclosed "[x](no-close" stays plain text with link -1.
    EXPECT_EQ(doc.links[static_cast<size_t>(doc.words[3].link)].target, "");
    EXPECT_EQ(doc.words[4].link, -1);
}

TEST(MarkdownModelParse, MalformedMarkupEndsCleanly) {
    // Markup cut off at the end of the text or of a line: parsed without reading past it.
    for (const char* text : {"[", "![", "[a](", "[a][", "[a]:", "**", "#", "```", "\\", "[a](b \"t", "> ", "1.",
                             "[# x](y)\n]z", "[```\nx]"}) {
        const MarkdownDoc doc = Parse(text);
        // Some of these texts may give no words at all, which passes; a word that exists must have
        // text.
        for (const MarkdownWord& word : doc.words)
            EXPECT_FALSE(word.text.empty()) << text;
    }
}

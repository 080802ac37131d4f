// The page parser: one pass over the text, character by character, after a pre-pass that drops
// carriage returns and takes escaped characters out of the markup. An escaped character keeps
// its byte (so bytes above 0x7F stay what they are) and is only marked in a side array that the
// markup rules consult.
#include "tools/markdown/MarkdownDoc.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsControlOrBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Fills the document while walking the text. The open word, block and link are held as indices,
// not pointers, because the document's vectors grow meanwhile. AddChar builds words and opens a
// block when none is open; FinishWord measures the word.
class Parser {
public:
    Parser(MarkdownDoc& doc, TextMeasurer& measurer) : doc_(doc), measurer_(measurer) {}

    void Run(std::string_view source) {
        Prepass(source);
        while (pos_ < text_.size())
            Step();
        // A text that ends without a line feed can leave its last word open and unmeasured.
        FinishWord();
    }

private:
    // Fills text_ and escaped_ in step, one entry each per kept character. The source \*a gives
    // the text *a with the flags true, false, so the star is shown and not read as emphasis.
    void Prepass(std::string_view source) {
        text_.reserve(source.size());
        escaped_.reserve(source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            const char c = source[i];
            if (c == '\r')
                continue;
            // A backslash at the end of a line or of the text stays an ordinary character, so a
            // line feed is never escaped.
            if (c == '\\' && i + 1 < source.size() && source[i + 1] != '\r' && source[i + 1] != '\n') {
                text_ += source[++i];
                escaped_.push_back(true);
                continue;
            }
            text_ += c;
            escaped_.push_back(false);
        }
    }

    // The character at i when it is markup (not escaped), else 0.
    char Markup(size_t i) const { return i < text_.size() && !escaped_[i] ? text_[i] : '\0'; }
    size_t LineEnd(size_t from) const {
        for (size_t i = from; i < text_.size(); ++i)
            if (Markup(i) == '\n')
                return i;
        return text_.size();
    }
    // The first unescaped `c` between `from` and the line's end, or npos.
    size_t FindOnLine(size_t from, char c) const {
        for (size_t i = from; i < text_.size() && Markup(i) != '\n'; ++i)
            if (Markup(i) == c)
                return i;
        return std::string_view::npos;
    }
    size_t RunLength(size_t from, char c) const {
        size_t n = 0;
        while (Markup(from + n) == c)
            ++n;
        return n;
    }

    // Handles what stands at pos_ and moves pos_ on. The order of the tests matters: line feeds
    // come first because they end lines inside code too, and line-start markup comes before the
    // code test because the closing fence is found there.
    void Step() {
        const char c = text_[pos_];
        const bool escaped = escaped_[pos_];
        if (!escaped && c == '\n') {
            LineFeed();
            ++pos_;
            return;
        }
        // Inside code a blank is a character of the word, so a code line becomes one word with its
        // spacing kept.
        if (!escaped && IsBlank(c) && !code_) {
            if (lineStart_) {
                indent_ += c == ' ' ? 1 : 4;
                lineIndent_ = std::max(lineIndent_, indent_);
            } else {
                FinishWord();
                ++blanks_;
            }
            ++pos_;
            return;
        }
        if (lineStart_) {
            if (!escaped && LineStartMarkup(c))
                return;
            // In a list, each line of text asks for a break before its first word instead of
            // flowing on.
            if (list_)
                hardBreak_ = true;
        }
        if (escaped || code_) {
            AddChar(c);
            ++pos_;
            return;
        }
        if (c == '*' || c == '_') {
            Emphasis();
            return;
        }
        if (c == '~' && Markup(pos_ + 1) == '~') {
            style_ ^= MarkdownTilde;
            pos_ += 2;
            return;
        }
        if (c == '#' && heading_) {
            const size_t run = RunLength(pos_, '#');
            // Closing marks as in "# Title #" are dropped only when they touch the line's end; in
            // "# a # b" the middle one is text.
            if (pos_ + run == text_.size() || Markup(pos_ + run) == '\n') {
                pos_ += run;
                return;
            }
        }
        if (c == ']' && link_ >= 0) {
            // The word ends here so that text right after the link does not join it. In "[a](b)c"
            // pos_ goes from the bracket at 2 to linkEnd_ at 6, past the target.
            FinishWord();
            pos_ = std::max(linkEnd_, pos_ + 1);
            link_ = -1;
            return;
        }
        if (link_ < 0 && (c == '[' || (c == '!' && Markup(pos_ + 1) == '[')) && OpenLink())
            return;
        AddChar(c);
        ++pos_;
    }

    void LineFeed() {
        FinishWord();
        // Link markup never spans lines; one left open by markup at the line start ends here.
        link_ = -1;
        // Still being at the line start means the line gave no text. That ends the open block and
        // its styles, or adds an empty block when none is open. code_ is kept, so an empty line
        // does not end code.
        if (lineStart_) {
            quote_ = list_ = heading_ = false;
            if (block_ < 0)
                OpenBlock();
            block_ = -1;
            style_ = 0;
            scale_ = 1.0f;
        }
        // Two blanks at the end of a line, or an indent of four columns or more, force a break
        // before the next word.
        if (lineIndent_ >= 4 || blanks_ >= 2)
            hardBreak_ = true;
        lineStart_ = true;
        blanks_ = indent_ = lineIndent_ = 0;
    }

    // The markup that only the start of a line knows; true when it took the character.
    bool LineStartMarkup(char c) {
        if (c >= '0' && c <= '9') {
            size_t end = pos_;
            while (Markup(end) >= '0' && Markup(end) <= '9')
                ++end;
            if (Markup(end) != '.')
                return false;
            // Shown with a bullet like the other items, so it starts where they do.
            StartListItem(end + 1);
            return true;
        }
        // The blank tells a list marker from emphasis such as *word* and from a rule such as ---.
        if ((c == '*' || c == '-' || c == '+') && IsBlank(Markup(pos_ + 1))) {
            StartListItem(pos_ + 1);
            return true;
        }
        if (c == '>' && IsBlank(Markup(pos_ + 1))) {
            quote_ = true;
            // Quote lines that follow each other share one block.
            if (block_ >= 0 && !doc_.blocks[static_cast<size_t>(block_)].quote)
                CloseBlock();
            pos_ += 2; // the blank after the marker belongs to it, as after a list marker
            return true;
        }
        if (c == '#') {
            const size_t run = RunLength(pos_, '#');
            // One mark gives a scale of 10 / 5 = 2.0, three give 8 / 5 = 1.6, and six or more give
            // 1.0.
            const int further = static_cast<int>(std::min<size_t>(run - 1, 5));
            style_ = MarkdownBold;
            scale_ = static_cast<float>(10 - further) / 5.0f;
            heading_ = true;
            CloseBlock();
            pos_ += run;
            // "# Title" is not an indented title.
            if (IsBlank(Markup(pos_)))
                ++pos_;
            return true;
        }
        if (c == '`' && RunLength(pos_, '`') >= 3) {
            // Opening and closing fences share this toggle. The rest of the line, such as a
            // language name, is skipped.
            code_ = !code_;
            CloseBlock();
            pos_ = LineEnd(pos_);
            return true;
        }
        if (!code_ && (c == '-' || c == '=' || c == '*' || c == '_')) {
            const size_t run = RunLength(pos_, c);
            // An open block means text stands right above, so --- there makes it a heading; after
            // a blank line the same marks make a rule.
            if (block_ >= 0 && (c == '-' || c == '=')) {
                MakeSetextHeading(c == '=' ? 1.5f : 1.25f);
                pos_ += run;
                return true;
            }
            if (run >= 3 && Markup(pos_ + run) == '\n') {
                CloseBlock();
                OpenBlock();
                doc_.blocks.back().rule = true;
                // Forgetting the block at once keeps the words that follow out of the rule.
                block_ = -1;
                pos_ += run;
                return true;
            }
        }
        return false;
    }

    // Gives each item a block of its own. lineStart_ stays true, so a heading mark, for example,
    // is still recognised after the marker.
    void StartListItem(size_t afterMarker) {
        list_ = true;
        CloseBlock();
        indent_ = 0;
        pos_ = afterMarker;
        if (IsBlank(Markup(pos_)))
            ++pos_;
    }

    // Needs an open block. Its words were measured in their old fonts, so each gets a new one and
    // is measured again. Bold is flipped, not set, so a word already bold turns plain and still
    // differs from the rest.
    void MakeSetextHeading(float scale) {
        MarkdownBlock& block = doc_.blocks[static_cast<size_t>(block_)];
        block.heading = true;
        for (int i = block.firstWord; i < block.endWord; ++i) {
            MarkdownWord& word = doc_.words[static_cast<size_t>(i)];
            // Taken by value, since FontFor may add to the fonts and move them.
            const uint8_t style = doc_.fonts[static_cast<size_t>(word.font)].style ^ MarkdownBold;
            word.font = FontFor(scale, style);
            Measure(word);
        }
    }

    // A run opens emphasis when a blank or line start comes before it and closes it when no letter
    // or digit follows. In "a *b* c" the first star opens and the second closes; in "2 * 3" the
    // star does both and is text. Between letters, stars toggle, as in a**b**c, while the
    // underscore of snake_case stays text.
    void Emphasis() {
        size_t run = 0;
        bool onlyStars = true;
        while (Markup(pos_ + run) == '*' || Markup(pos_ + run) == '_') {
            onlyStars = onlyStars && text_[pos_ + run] == '*';
            ++run;
        }
        const bool opener =
            lineStart_ || pos_ == 0 || (!escaped_[pos_ - 1] && (IsBlank(text_[pos_ - 1]) || text_[pos_ - 1] == '\n'));
        const bool closer = pos_ + run >= text_.size() || !IsAsciiAlnum(text_[pos_ + run]);
        const uint8_t mask = run == 1 ? MarkdownItalic : run == 2 ? MarkdownBold : MarkdownBold | MarkdownItalic;
        if (run > 3 || (opener && closer) || (!opener && !closer && !onlyStars)) {
            for (size_t i = 0; i < run; ++i)
                AddChar(text_[pos_ + i]);
        } else if (!opener && !closer) {
            style_ ^= mask;
        } else if (opener) {
            style_ |= mask;
        } else {
            style_ &= static_cast<uint8_t>(~mask);
        }
        pos_ += run;
    }

    // '[' or "![" at pos_; false when the markup is incomplete and the bracket is plain text.
    bool OpenLink() {
        // A link is [label][name], [label](target) or a label that is its own name. Each leaves
        // pos_ just inside the bracket, so Step reads the label as ordinary text, and the closing
        // bracket then jumps to linkEnd_.
        const bool image = text_[pos_] == '!';
        const size_t open = pos_ + (image ? 1 : 0);
        const size_t close = FindOnLine(open + 1, ']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view label(text_.data() + open + 1, close - open - 1);
        const size_t after = close + 1;
        int link = -1;
        size_t markupEnd = after;
        // A definition such as [home]: index.md fills the link named home and shows no word.
        // lineStart_ stays true, so LineFeed treats the line like an empty one.
        if (lineStart_ && Markup(after) == ':') {
            size_t at = SkipBlanks(after + 1);
            const size_t targetStart = at;
            while (at < text_.size() && !IsControlOrBlank(text_[at]))
                ++at;
            MarkdownLink& defined = doc_.links[static_cast<size_t>(LinkNamed(label))];
            defined.target.assign(text_, targetStart, at - targetStart);
            defined.title = QuotedTitle(SkipBlanks(at), nullptr);
            pos_ = LineEnd(at);
            return true;
        }
        if (Markup(after) == '[') {
            const size_t nameEnd = FindOnLine(after + 1, ']');
            if (nameEnd == std::string_view::npos)
                return false;
            link = LinkNamed(std::string_view(text_.data() + after + 1, nameEnd - after - 1));
            markupEnd = nameEnd + 1;
        } else if (Markup(after) == '(') {
            size_t at = after + 1;
            const size_t targetStart = at;
            while (at < text_.size() && Markup(at) != ')' && !IsControlOrBlank(text_[at]))
                ++at;
            const size_t targetEnd = at;
            size_t titleEnd = at;
            // titleEnd lies past the closing quote, so a parenthesis inside the title does not end
            // the link.
            std::string title = QuotedTitle(SkipBlanks(at), &titleEnd);
            const size_t paren = FindOnLine(titleEnd, ')');
            if (paren == std::string_view::npos)
                return false;
            MarkdownLink added;
            added.target.assign(text_, targetStart, targetEnd - targetStart);
            added.title = std::move(title);
            doc_.links.push_back(std::move(added));
            link = static_cast<int>(doc_.links.size() - 1);
            markupEnd = paren + 1;
        } else {
            link = LinkNamed(label);
        }
        // Ends the word before the bracket, so that the label does not join a word without this
        // link.
        FinishWord();
        // A named link used once as an image stays marked as one for its other uses.
        doc_.links[static_cast<size_t>(link)].image = doc_.links[static_cast<size_t>(link)].image || image;
        link_ = link;
        linkEnd_ = markupEnd;
        pos_ = open + 1;
        return true;
    }

    size_t SkipBlanks(size_t at) const {
        while (IsBlank(Markup(at)))
            ++at;
        return at;
    }

    // A title in double quotes at `at`, else empty; `end` gets where the markup continues.
    std::string QuotedTitle(size_t at, size_t* end) const {
        if (end)
            *end = at;
        if (Markup(at) != '"')
            return {};
        const size_t close = FindOnLine(at + 1, '"');
        if (close == std::string_view::npos)
            return {};
        if (end)
            *end = close + 1;
        return text_.substr(at + 1, close - at - 1);
    }

    // Adds an entry when the name is new, so a use may come before the definition: both get the
    // same index. Case is ignored.
    int LinkNamed(std::string_view name) {
        for (size_t i = 0; i < doc_.links.size(); ++i)
            if (doc_.links[i].named && StrEqualNoCase(doc_.links[i].name, name))
                return static_cast<int>(i);
        MarkdownLink added;
        added.name = std::string(name);
        added.named = true;
        doc_.links.push_back(std::move(added));
        return static_cast<int>(doc_.links.size() - 1);
    }

    // Equal scale and style share one entry, so the measurer is asked for its line height and
    // blank width once. The index stays valid when the fonts grow.
    int FontFor(float scale, uint8_t style) {
        for (size_t i = 0; i < doc_.fonts.size(); ++i)
            if (doc_.fonts[i].scale == scale && doc_.fonts[i].style == style)
                return static_cast<int>(i);
        MarkdownFont font;
        font.scale = scale;
        font.style = style;
        font.key = {MarkdownDoc::PointsFor(scale), style};
        font.lineHeight = measurer_.LineHeight(font.key);
        font.blankWidth = measurer_.TextWidth(font.key, " ");
        doc_.fonts.push_back(font);
        return static_cast<int>(doc_.fonts.size() - 1);
    }

    void OpenBlock() {
        MarkdownBlock block;
        block.quote = quote_;
        block.heading = heading_;
        block.listLevel = list_ ? 1 : 0;
        block.code = code_;
        block.firstWord = block.endWord = static_cast<int>(doc_.words.size());
        doc_.blocks.push_back(block);
        block_ = static_cast<int>(doc_.blocks.size() - 1);
    }

    // The block stays in the document; only its index is forgotten, and the next AddChar opens a
    // new block with the flags set by then.
    void CloseBlock() {
        FinishWord();
        block_ = -1;
    }

    void AddChar(char c) {
        const uint8_t style = code_ ? static_cast<uint8_t>(style_ | MarkdownFixedPitch) : style_;
        // A word has a single font, so a change of style or size splits it: a**b** becomes two
        // words, the second glued to the first.
        if (font_ < 0 || doc_.fonts[static_cast<size_t>(font_)].scale != scale_ ||
            doc_.fonts[static_cast<size_t>(font_)].style != style) {
            font_ = FontFor(scale_, style);
            FinishWord();
        }
        if (block_ < 0)
            OpenBlock();
        if (word_ < 0) {
            MarkdownWord word;
            word.font = font_;
            word.hardBreak = hardBreak_;
            // Columns round up to steps of four: 1 to 4 give 1, 5 gives 2.
            word.indent = (indent_ + 3) / 4;
            word.glued = !lineStart_ && blanks_ == 0;
            word.link = link_;
            word.block = block_;
            hardBreak_ = false;
            indent_ = 0;
            doc_.words.push_back(std::move(word));
            word_ = static_cast<int>(doc_.words.size() - 1);
            doc_.blocks[static_cast<size_t>(block_)].endWord = word_ + 1;
            if (link_ >= 0 && doc_.links[static_cast<size_t>(link_)].firstWord < 0)
                doc_.links[static_cast<size_t>(link_)].firstWord = word_;
        }
        doc_.words[static_cast<size_t>(word_)].text += c;
        lineStart_ = false;
        blanks_ = 0;
    }

    // Does nothing without an open word, so callers need not check. Outside links, a word that
    // starts as a web address becomes a link of its own; enclosing angle brackets are removed
    // before it is measured.
    void FinishWord() {
        if (word_ < 0)
            return;
        MarkdownWord& word = doc_.words[static_cast<size_t>(word_)];
        if (word.link < 0) {
            std::string& text = word.text;
            if (text.size() > 2 && text.front() == '<' && text.back() == '>' &&
                (text.starts_with("<http://") || text.starts_with("<https://")))
                text = text.substr(1, text.size() - 2);
            if (text.starts_with("http://") || text.starts_with("https://")) {
                MarkdownLink bare;
                bare.target = text;
                bare.firstWord = word_;
                doc_.links.push_back(std::move(bare));
                word.link = static_cast<int>(doc_.links.size() - 1);
            }
        }
        Measure(word);
        word_ = -1;
    }

    void Measure(MarkdownWord& word) {
        const MarkdownFont& font = doc_.fonts[static_cast<size_t>(word.font)];
        word.width = measurer_.TextWidth(font.key, MarkdownDoc::DisplayText(word, font));
        word.height = font.lineHeight;
    }

    MarkdownDoc& doc_;
    TextMeasurer& measurer_;
    std::string text_;
    std::vector<bool> escaped_;
    size_t pos_ = 0;

    // True until the line's first character of text; markers leave it set.
    bool lineStart_ = true;
    int blanks_ = 0;     // blanks since the last character of a word
    int indent_ = 0;     // leading columns not yet given to a word
    int lineIndent_ = 0; // leading columns of the line
    bool quote_ = false, list_ = false, code_ = false, heading_ = false;
    uint8_t style_ = 0;
    float scale_ = 1.0f;
    // Indices into the document's vectors, -1 for none. font_ outlasts its word, which spares a
    // search in FontFor while the style stays the same.
    int font_ = -1, block_ = -1, word_ = -1, link_ = -1;
    // Where reading goes on after the link's markup; meaningful only while link_ is set.
    size_t linkEnd_ = 0;
    // Waits for the next new word, which takes it and clears it.
    bool hardBreak_ = false;
};

} // namespace

int MarkdownDoc::PointsFor(float scale) {
    // A scale stored a hair below a whole number of points still gives that number.
    return static_cast<int>(std::floor(static_cast<double>(BaseSize) * scale + 1e-4));
}

std::string MarkdownDoc::DisplayText(const MarkdownWord& word, const MarkdownFont& font) {
    constexpr size_t TabColumns = 3;
    if ((font.style & MarkdownFixedPitch) == 0 || word.text.find('\t') == std::string::npos)
        return word.text;
    std::string out;
    for (char c : word.text) {
        if (c != '\t') {
            out += c;
            continue;
        }
        // A tab gives at least one blank and fills up to the next multiple of three bytes, counted
        // from the word's start: ab and a tab make three, abc and a tab make six.
        do
            out += ' ';
        while (out.size() % TabColumns != 0);
    }
    return out;
}

void MarkdownDoc::Clear() {
    fonts.clear();
    blocks.clear();
    words.clear();
    links.clear();
}

void MarkdownDoc::Parse(std::string_view text, TextMeasurer& measurer) {
    // Clearing first lets a document be parsed again; an empty text leaves it empty.
    Clear();
    if (text.empty())
        return;
    Parser(*this, measurer).Run(text);
}

} // namespace qor

// The scanner: longest match wins, and among matches of one length the keyword comes first.
#include "shell/styles/SciPropLexer.h"

#include "common/TextHelpers.h"
#include "shell/styles/StylePropertySet.h"

#include <charconv>

namespace qor {

namespace {

// Splits the configuration text into tokens by looking ahead and then consuming what matched. Lex
// picks the rules by condition_: inside a block comment, after "font:", or normal text. Peek
// refills buffer_ on demand, and Consume moves position_ and notes whether a new line begins.
// Rules that only skip text set a flag that makes Lex go round again. Names and numbers are left
// in value_ for the parser, so it must read them before the next call.
bool IsLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsWordChar(int c) {
    return IsLetter(c) || IsDigit(c);
}
bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}
int HexValue(int c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Peek's -1 at the end of the text also lands here, so loops over hex digits stop there by
    // themselves.
    return -1;
}

// Only the first text is lowered, so the second must already be lower case, as the keyword tables
// are.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiToLower(a[i]) != b[i])
            return false;
    return true;
}

struct Keyword {
    const char* text;
    int token;
};
// Whole words; "style" also yields its interned name.
constexpr Keyword WordKeywords[] = {{"style", SciToken::Style},
                                    {"wordlist", SciToken::Wordlist},
                                    {"bold", SciToken::Bold},
                                    {"italics", SciToken::Italics},
                                    {"eolfilled", SciToken::EolFilled}};
// Words followed by ':'.
constexpr Keyword ColonKeywords[] = {
    {"font", SciToken::Font}, {"size", SciToken::Size}, {"fore", SciToken::Fore}, {"back", SciToken::Back}};

} // namespace

int SciPropLexer::Peek(size_t ahead) {
    // A loop, because one Read may deliver fewer bytes than the requested distance.
    while (position_ + ahead >= buffer_.size()) {
        if (ended_ || !source_)
            return -1;
        // Drop what was scanned, so the buffer holds about one line.
        if (position_ > 0) {
            // Distances from position_ survive this, but views and pointers into buffer_ do not.
            buffer_.erase(0, position_);
            position_ = 0;
        }
        char piece[512];
        const size_t got = source_->Read(piece, sizeof piece);
        if (got == 0) {
            // Remembered so that the source is not read again once it has returned nothing.
            ended_ = true;
            return -1;
        }
        buffer_.append(piece, got);
    }
    // Through unsigned char, bytes from 0x80 up become 128 to 255 and cannot be taken for the -1
    // of the end.
    return static_cast<unsigned char>(buffer_[position_ + ahead]);
}

void SciPropLexer::Consume(size_t length) {
    if (length > MaxTokenLength && source_)
        source_->Fatal("flex input buffer overflowed");
    // The length must be at least 1 and already peeked at, or this would read outside the buffer.
    // The flag decides whether a following '#' starts a comment or a colour.
    lineStart_ = buffer_[position_ + length - 1] == '\n';
    position_ += length;
}

int SciPropLexer::Lex(YyInOutIf& source) {
    source_ = &source;
    for (;;) {
        const int c = Peek(0);
        // This holds in every condition, so an unclosed block comment simply ends with the text.
        if (c < 0)
            return SciToken::End;
        bool skipped = false;
        int token = 0;
        switch (condition_) {
        case Condition::BlockComment:
            // Line ends inside the comment give no NewLine token, so a statement may continue
            // behind it.
            if (c == '*' && Peek(1) == '/') {
                Consume(2);
                condition_ = Condition::Normal;
            } else {
                // One character at a time, so a long comment never counts as one long token.
                Consume(1);
            }
            continue;
        case Condition::FontName:
            token = LexFontName(skipped);
            break;
        case Condition::Normal:
            token = LexNormal(skipped);
            break;
        }
        if (!skipped)
            return token;
    }
}

int SciPropLexer::LexFontName(bool& skipped) {
    // Everything before the first letter is dropped one character at a time, line ends included,
    // with the condition unchanged.
    if (!IsLetter(Peek(0))) {
        Consume(1);
        skipped = true;
        return 0;
    }
    size_t end = 1;
    while (IsWordChar(Peek(end)))
        ++end;
    bool blank = false;
    // Further words after blanks belong to the name; blanks without a word behind them do not.
    for (;;) {
        // For "Courier New, size:10" end goes from 7 to 11 and the ',' stops the loop, giving a
        // String. For "Consolas " the blank has no word behind it, so end stays 8 and the result
        // is a Name.
        size_t next = end;
        while (IsBlank(Peek(next)))
            ++next;
        if (next == end || !IsWordChar(Peek(next)))
            break;
        while (IsWordChar(Peek(next)))
            ++next;
        end = next;
        blank = true;
    }
    // Must come before Consume, which moves position_ past the name.
    value_.name = set_.Intern(std::string_view(buffer_).substr(position_, end));
    Consume(end);
    condition_ = Condition::Normal;
    return blank ? SciToken::String : SciToken::Name;
}

int SciPropLexer::LexNormal(bool& skipped) {
    const int c = Peek(0);
    // Gives the length up to and including the line end, or 0 when the text ends first; the
    // comment rule then does not match and later rules get their turn.
    auto lineEndFrom = [this](size_t from) -> size_t {
        for (size_t i = from;; ++i) {
            const int d = Peek(i);
            if (d < 0)
                return 0;
            if (d == '\n')
                return i + 1;
        }
    };
    // At the start of a line even "#FF0000" is a comment. Its line end goes with it, so no NewLine
    // results.
    if (lineStart_ && c == '#') {
        if (const size_t length = lineEndFrom(1)) {
            Consume(length);
            skipped = true;
            return 0;
        }
    }
    if (c == '/' && Peek(1) == '/') {
        if (const size_t length = lineEndFrom(2)) {
            Consume(length);
            // This comment may stand behind a statement, so it has to deliver the line end it
            // swallowed.
            return SciToken::NewLine;
        }
    }
    if (c == '/' && Peek(1) == '*') {
        Consume(2);
        condition_ = Condition::BlockComment;
        skipped = true;
        return 0;
    }
    if (c == '$') {
        Consume(1);
        return SciToken::Dollar;
    }
    if (IsLetter(c)) {
        size_t length = 1;
        while (IsWordChar(Peek(length)))
            ++length;
        // The loop has already peeked at this length, so the next Peek cannot refill the buffer
        // and invalidate the view.
        const std::string_view word = std::string_view(buffer_).substr(position_, length);
        // The ':' must follow directly and is consumed with the word; "font" without it is an
        // ordinary Name.
        if (Peek(length) == ':') {
            for (const Keyword& k : ColonKeywords)
                if (SameIgnoringCase(word, k.text)) {
                    Consume(length + 1);
                    if (k.token == SciToken::Font)
                        condition_ = Condition::FontName;
                    return k.token;
                }
        }
        for (const Keyword& k : WordKeywords)
            if (SameIgnoringCase(word, k.text)) {
                if (k.token == SciToken::Style)
                    value_.name = set_.Intern("style");
                Consume(length);
                return k.token;
            }
        value_.name = set_.Intern(word);
        Consume(length);
        return SciToken::Name;
    }
    if (c == '[' && IsLetter(Peek(1))) {
        size_t length = 2;
        while (IsWordChar(Peek(length)) || IsBlank(Peek(length)))
            ++length;
        // The name needs at least two characters, so "[A]" is returned as a plain '['.
        if (length > 2 && Peek(length) == ']') {
            Consume(length + 1);
            return SciToken::Section;
        }
    }
    if (c == '"') {
        size_t length = 1;
        for (int d = Peek(length); d >= 0 && d != '"' && d != '\n'; d = Peek(length))
            ++length;
        // An empty or unclosed string does not match and yields the '"' alone. length counts the
        // opening quote, hence length - 1 characters of text.
        if (length > 1 && Peek(length) == '"') {
            value_.name = set_.Intern(std::string_view(buffer_).substr(position_ + 1, length - 1));
            Consume(length + 1);
            return SciToken::String;
        }
    }
    // Without a digit behind it, "0x" is read as the number 0 and the name x.
    if (c == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && HexValue(Peek(2)) >= 0) {
        uint32_t value = 0;
        size_t length = 2;
        // Unsigned arithmetic wraps, so only the last eight digits count: 0x100000001 gives 1.
        for (int d = HexValue(Peek(length)); d >= 0; d = HexValue(Peek(++length)))
            value = value * 16 + static_cast<uint32_t>(d);
        value_.integer = static_cast<int32_t>(value);
        Consume(length);
        return SciToken::Integer;
    }
    if (IsDigit(c)) {
        uint32_t value = 0;
        size_t length = 0;
        while (IsDigit(Peek(length)))
            value = value * 10 + static_cast<uint32_t>(Peek(length++) - '0');
        bool fraction = false;
        if (Peek(length) == '.' && IsDigit(Peek(length + 1))) {
            fraction = true;
            length += 1;
            while (IsDigit(Peek(length)))
                ++length;
        }
        if (Peek(length) == 'E') {
            size_t digits = length + 1;
            if (Peek(digits) == '+' || Peek(digits) == '-')
                ++digits;
            // An exponent without digits is not taken: "1.5E" gives 1.5 and then the name E.
            if (IsDigit(Peek(digits))) {
                while (IsDigit(Peek(digits)))
                    ++digits;
                length = digits;
            }
        }
        if (fraction) {
            const char* text = buffer_.data() + position_;
            // from_chars leaves its target unchanged when the number is out of range, so the
            // result is then 0.
            value_.real = 0;
            std::from_chars(text, text + length, value_.real);
            Consume(length);
            return SciToken::Float;
        }
        value_.integer = static_cast<int32_t>(value);
        Consume(length);
        return SciToken::Integer;
    }
    if (c == '#') {
        size_t digits = 0;
        // Three to five digits use the short form and leave the rest: "#1234" is the colour #123
        // followed by the number 4.
        while (digits < 6 && HexValue(Peek(1 + digits)) >= 0)
            ++digits;
        if (digits >= 3) {
            uint32_t r, g, b;
            if (digits == 6) {
                r = static_cast<uint32_t>(HexValue(Peek(1)) * 16 + HexValue(Peek(2)));
                g = static_cast<uint32_t>(HexValue(Peek(3)) * 16 + HexValue(Peek(4)));
                b = static_cast<uint32_t>(HexValue(Peek(5)) * 16 + HexValue(Peek(6)));
            } else {
                digits = 3;
                // Times 17 doubles the digit: F becomes 15 * 17 = 255, the same as FF.
                r = static_cast<uint32_t>(HexValue(Peek(1)) * 17);
                g = static_cast<uint32_t>(HexValue(Peek(2)) * 17);
                b = static_cast<uint32_t>(HexValue(Peek(3)) * 17);
            }
            // Red goes into the low byte: "#FF8000" has r = 255, g = 128, b = 0 and gives
            // 0x0080FF.
            value_.integer = static_cast<int32_t>(r | g << 8 | b << 16);
            Consume(1 + digits);
            return SciToken::Colour;
        }
    }
    if (c == '\n') {
        Consume(1);
        return SciToken::NewLine;
    }
    if (IsBlank(c)) {
        size_t length = 1;
        while (IsBlank(Peek(length)))
            ++length;
        Consume(length);
        skipped = true;
        return 0;
    }
    // A '\' right before the line end joins two lines, as no NewLine is returned.
    if (c == '\\' && Peek(1) == '\n') {
        Consume(2);
        skipped = true;
        return 0;
    }
    // Any other character is its own token, which is how the parser can expect '.', '=' or '('
    // directly.
    Consume(1);
    return c;
}

} // namespace qor

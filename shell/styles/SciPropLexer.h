// The scanner of the style configuration language. It reads its text through YyInOutIf, one
// line at a time, and interns names in the set it is attached to. Keywords match in any case;
// names keep theirs. A line that starts with '#' is a comment, as are "//" to the line end
// (which still ends the statement) and "/* ... */".
#pragma once
#include "common/YyInOut.h"

#include <cstdint>
#include <string>

namespace qor {

class StylePropertySet;

namespace SciToken {
inline constexpr int End = 0;
inline constexpr int Style = 258;
inline constexpr int Wordlist = 259;
inline constexpr int Integer = 260;
inline constexpr int Colour = 261;
inline constexpr int Float = 262;
inline constexpr int Name = 263;
inline constexpr int String = 264;
inline constexpr int Section = 266;
inline constexpr int Dollar = 267;
inline constexpr int Font = 268;
inline constexpr int Fore = 269;
inline constexpr int Back = 270;
inline constexpr int Size = 271;
inline constexpr int Bold = 272;
inline constexpr int Italics = 273;
inline constexpr int EolFilled = 274;
inline constexpr int NewLine = 289;
} // namespace SciToken

// The value of the last token: Integer and Colour fill `integer`, Float `real`, Name, String
// and Style `name` (interned).
struct SciTokenValue {
    int32_t integer = 0;
    double real = 0;
    const char* name = nullptr;
};

class SciPropLexer {
public:
    explicit SciPropLexer(StylePropertySet& set) : set_(set) {}

    // The next token's code, 0 at the end of the text; its value in Value().
    int Lex(YyInOutIf& source);
    const SciTokenValue& Value() const { return value_; }

    // A token longer than this is reported (the scanner's buffer held one piece of the text).
    static constexpr size_t MaxTokenLength = 510;

private:
    enum class Condition { Normal, BlockComment, FontName };

    // The character `ahead` places after the read position, reading more text as needed; -1
    // past the end.
    int Peek(size_t ahead);
    // Takes `length` characters as one token; the next token starts a line when it ended with
    // a line feed.
    void Consume(size_t length);
    int LexNormal(bool& skipped);
    int LexFontName(bool& skipped);

    StylePropertySet& set_;
    YyInOutIf* source_ = nullptr;
    std::string buffer_;
    size_t position_ = 0;
    bool ended_ = false;
    bool lineStart_ = true;
    Condition condition_ = Condition::Normal;
    SciTokenValue value_;
};

} // namespace qor

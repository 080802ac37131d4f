// The scanner's rules in their order of precedence, each a function that gives the length of
// its match at the front of the text (0 for none), and the values of the tokens they make.
// Numbers wrap at 32 bits as the target's arithmetic does; nothing here can overflow.
#include "debug/expr/DbgExpressionLexer.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <charconv>

namespace qor {

namespace {

bool IsHex(char c) {
    return HexDigitValue(c) >= 0;
}
bool IsBinary(char c) {
    return c == '0' || c == '1';
}
bool IsLetter(char c) {
    return IsAsciiLetter(c) || c == '_';
}
// A '$' may continue a name but not start one: "a$1" is one name, while "$a" scans as the
// character '$' and then the name "a".
bool IsNameChar(char c) {
    return IsLetter(c) || IsAsciiDigit(c) || c == '$';
}

// Gives NUL past the end, so the rules can look ahead without testing the length first; none of
// them accepts NUL as part of its match.
char At(std::string_view s, size_t i) {
    return i < s.size() ? s[i] : '\0';
}

// Counts the characters from the given position that satisfy the predicate. A start beyond the end
// gives 0.
template <typename Pred>
size_t Run(std::string_view s, size_t from, Pred pred) {
    size_t i = from;
    while (i < s.size() && pred(s[i]))
        ++i;
    return i - from;
}

// There is no word boundary test here. On "farx" the keyword matches 3 characters and loses only
// because Identifier matches 4.
size_t Literal(std::string_view s, std::string_view word) {
    return s.substr(0, word.size()) == word ? word.size() : 0;
}

size_t AnyLiteral(std::string_view s, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        if (size_t n = Literal(s, word))
            return n;
    }
    return 0;
}

// Takes a quote, exactly two digits from 48 to 63 and a colon: "'50:" matches 4 characters. "'12:"
// gives 0, so its quote becomes a token of its own.
size_t CoreSelector(std::string_view s) {
    if (At(s, 0) != '\'' || !IsAsciiDigit(At(s, 1)) || !IsAsciiDigit(At(s, 2)) || At(s, 3) != ':')
        return 0;
    int core = (s[1] - '0') * 10 + (s[2] - '0');
    return core >= 48 && core <= 63 ? 4 : 0;
}

// Digits and letter are both optional: "#4x" matches 3 characters, "#x" 2 and "#" 1. A letter
// outside the list stays in the text for the next token.
size_t DisplayFormat(std::string_view s) {
    if (At(s, 0) != '#')
        return 0;
    size_t n = 1 + Run(s, 1, IsAsciiDigit);
    char letter = At(s, n);
    return n + (letter != '\0' && std::string_view("DdSsFfUuXx").find(letter) != std::string_view::npos ? 1 : 0);
}

// At most one '@' is taken, and only with a letter behind it: "a@b" is one name of 3 characters,
// but "a@1" matches just "a".
size_t Identifier(std::string_view s) {
    if (!IsLetter(At(s, 0)))
        return 0;
    size_t n = 1 + Run(s, 1, IsNameChar);
    if (At(s, n) == '@' && IsLetter(At(s, n + 1)))
        n += 2 + Run(s, n + 2, IsNameChar);
    return n;
}

// Needs hex digits directly on both sides of the colon. "a:b" therefore matches 3 characters and
// beats the name "a", while "a : b" with spaces gives separate tokens.
size_t AddressLiteral(std::string_view s) {
    size_t high = Run(s, 0, IsHex);
    if (high == 0 || At(s, high) != ':')
        return 0;
    size_t low = Run(s, high + 1, IsHex);
    return low > 0 ? high + 1 + low : 0;
}

// A point or an exponent counts only when digits follow, so "1e" matches just "1" and the "e" is
// left for the next token.
size_t DecimalNumber(std::string_view s) {
    size_t n = Run(s, 0, IsAsciiDigit);
    if (n == 0)
        return 0;
    if (At(s, n) == '.' && IsAsciiDigit(At(s, n + 1)))
        n += 1 + Run(s, n + 1, IsAsciiDigit);
    if (At(s, n) == 'E' || At(s, n) == 'e') {
        size_t digits = n + 1;
        if (At(s, digits) == '+' || At(s, digits) == '-')
            ++digits;
        if (size_t d = Run(s, digits, IsAsciiDigit))
            n = digits + d;
    }
    return n;
}

// The prefix alone is no match: "0x" gives 0 here and scans as the number 0 followed by the name
// "x".
size_t PrefixedNumber(std::string_view s, char lower, bool (*digit)(char)) {
    if (At(s, 0) != '0' || AsciiToLower(At(s, 1)) != lower)
        return 0;
    size_t n = Run(s, 2, digit);
    return n > 0 ? n + 2 : 0;
}

// The first character has its own test because hex digits can also begin a name: "0FFh" is a
// number, but "FFh" starts with a letter and stays an identifier.
size_t SuffixedNumber(std::string_view s, bool (*first)(char), bool (*digit)(char), char lower) {
    if (!first(At(s, 0)))
        return 0;
    size_t n = Run(s, 0, digit);
    return AsciiToLower(At(s, n)) == lower ? n + 1 : 0;
}

// Rules are numbered from 1 and the last one is the catch-all. MatchRule and Token share the
// numbering, so a new or moved rule must change in both.
constexpr size_t RuleCount = 30;

// Keywords and registers must stand before Identifier, which matches the same words at the same
// length. The text must not be empty, since the default case claims one character unseen.
size_t MatchRule(size_t rule, std::string_view s) {
    switch (rule) {
    case 1:
        return AnyLiteral(s, {"I:", "i:"});
    case 2:
        return AnyLiteral(s, {"P:", "p:"});
    case 3:
        return CoreSelector(s);
    case 4:
        return At(s, 0) == 'R' && At(s, 1) >= '0' && At(s, 1) <= '7' ? 2 : 0;
    case 5:
        return AnyLiteral(s, {"DP0", "DP1"});
    case 6:
        return Literal(s, "SP");
    case 7:
        return Literal(s, "BP");
    case 8:
        return Literal(s, "XSP");
    case 9:
        return Literal(s, "DR") && At(s, 2) >= '0' && At(s, 2) <= '3' ? 3 : 0;
    case 10:
        return Literal(s, "DR") && At(s, 2) >= '4' && At(s, 2) <= '7' ? 3 : 0;
    case 11:
        return Literal(s, "far");
    case 12:
        return Literal(s, ":");
    case 13:
        return Literal(s, "->");
    case 14:
        return Literal(s, "const");
    case 15:
        return Literal(s, "<<");
    case 16:
        return Literal(s, ">>");
    case 17:
        return AnyLiteral(s, {"WORD", "unsigned"});
    case 18:
        return AnyLiteral(s, {"short", "signed"});
    case 19:
        return Literal(s, "long");
    case 20:
        return Literal(s, "DWORD");
    case 21:
        return Literal(s, "TBYTE");
    case 22:
        return DisplayFormat(s);
    case 23:
        return Identifier(s);
    case 24:
        return AddressLiteral(s);
    case 25:
        return DecimalNumber(s);
    case 26:
        return PrefixedNumber(s, 'x', IsHex);
    case 27:
        return SuffixedNumber(s, IsAsciiDigit, IsHex, 'h');
    case 28:
        return PrefixedNumber(s, 'b', IsBinary);
    case 29:
        return SuffixedNumber(s, IsBinary, IsBinary, 'b');
    default:
        return 1; // any other character
    }
}

// Stops at the first character that is no digit of the base. Unsigned arithmetic keeps the low 32
// bits, so hexadecimal "100000005" gives 5.
uint32_t Digits(std::string_view s, uint32_t base) {
    uint32_t value = 0;
    for (char c : s) {
        // Not a digit at all gives -1, which as unsigned is beyond every base.
        uint32_t digit = static_cast<uint32_t>(HexDigitValue(c));
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    return value;
}

} // namespace

// Only the references are stored, so input, pool and debug information must outlive the lexer.
// Nothing is read before the first call of Next.
DbgExpressionLexer::DbgExpressionLexer(YyInOutIf& input, DbgNodePool& pool, DebugInfo& info)
    : input_(input), pool_(pool), info_(info) {}

void DbgExpressionLexer::ReadInput() {
    // Set before reading, so a failed read is not tried again on the next call.
    read_ = true;
    char buffer[512];
    while (size_t count = input_.Read(buffer, sizeof buffer)) {
        text_.append(buffer, count);
        // Tested after each block is appended: exactly MaxInputLength characters still pass, and
        // the text can exceed the limit by at most one buffer before the scan fails.
        if (text_.size() > MaxInputLength) {
            input_.Fatal("flex input buffer overflowed");
            failed_ = true;
            return;
        }
    }
}

// Resets the value first, so no field of the previous token survives. A failed read also returns
// DbgEnd, so the caller needs Failed() to tell it from a real end.
int DbgExpressionLexer::Next(DbgTokenValue& value) {
    value = DbgTokenValue();
    if (!read_)
        ReadInput();
    if (failed_)
        return DbgEnd;
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                        text_[position_] == '\r' || text_[position_] == '\n'))
        ++position_;
    if (position_ == text_.size())
        return DbgEnd;
    std::string_view rest(text_);
    rest.remove_prefix(position_);
    size_t best = 0;
    size_t bestRule = RuleCount;
    for (size_t rule = 1; rule <= RuleCount; ++rule) {
        size_t length = MatchRule(rule, rest);
        // The strict comparison lets the earlier rule win a tie: "SP" matches 2 characters as rule
        // 6 and as rule 23, and stays a register.
        if (length > best) {
            best = length;
            bestRule = rule;
        }
    }
    // The catch-all makes the match at least one character long, so each call moves forward and
    // the scan ends.
    position_ += best;
    return Token(bestRule, rest.substr(0, best), value);
}

// The text is exactly what the rule matched, which is why characters are indexed here without
// length checks.
int DbgExpressionLexer::Token(size_t rule, std::string_view text, DbgTokenValue& value) {
    using dbginfo::ScalarKind;
    switch (rule) {
    case 1:
        return DbgIramPrefix;
    case 2:
        return DbgPortPrefix;
    case 3:
        value.number = Digits(text.substr(1, 2), 10);
        return DbgCoreSelector;
    case 4:
        value.number = static_cast<uint32_t>(text[1] - '0');
        return DbgRegister;
    case 5:
        value.number = text[2] == '0' ? 0x108 : 0x10A;
        return DbgRegister;
    case 6:
        value.number = 12;
        return DbgRegister;
    case 7:
        value.number = 13;
        return DbgRegister;
    case 8:
        value.number = 0x10E;
        return DbgRegister;
    case 9:
        // The codes step by 2, from 0x100 for DR0 to 0x106 for DR3. DR4 to DR7 have their own rule
        // because their codes start again at 0x118.
        value.number = 0x100 + 2 * static_cast<uint32_t>(text[2] - '0');
        return DbgRegister;
    case 10:
        value.number = 0x118 + 2 * static_cast<uint32_t>(text[2] - '4');
        return DbgRegister;
    case 11:
        return DbgFar;
    case 12:
        return ':';
    case 13:
        return DbgArrow;
    case 14:
        return DbgConst;
    case 15:
        return DbgShiftLeft;
    case 16:
        return DbgShiftRight;
    case 17:
        value.type = info_.GetScalar(ScalarKind::Short, true);
        return DbgTypeName;
    case 18:
        value.type = info_.GetScalar(ScalarKind::Short, false);
        return DbgTypeName;
    case 19:
        value.type = info_.GetScalar(ScalarKind::Long, false);
        return DbgTypeName;
    case 20:
        value.type = info_.GetScalar(ScalarKind::Long, true);
        return DbgTypeName;
    case 21:
        value.type = info_.GetScalar(ScalarKind::TByte, true);
        return DbgTypeName;
    case 22: {
        std::string_view digits = text.substr(1);
        char letter = text.back();
        // For a bare "#" the last character is the '#' itself, which must not be stripped as a
        // letter; the digits are then empty and count as -1.
        bool hasLetter = !IsAsciiDigit(letter) && letter != '#';
        if (hasLetter)
            digits.remove_suffix(1);
        // A digit count beyond any display width is clamped rather than wrapped.
        value.digits = digits.empty() ? -1 : (digits.size() > 4 ? 9999 : static_cast<int32_t>(Digits(digits, 10)));
        switch (hasLetter ? AsciiToLower(letter) : 0) {
        case 'd':
        case 's':
            value.formatKind = 1;
            break;
        case 'u':
            value.formatKind = 2;
            break;
        case 'x':
            value.formatKind = 3;
            break;
        case 'f':
            value.formatKind = 4;
            break;
        default:
            value.formatKind = 0;
            break;
        }
        value.number = static_cast<uint32_t>(value.digits);
        return DbgDisplayFormat;
    }
    case 23:
        // The tag lookup comes first, so a name that is also a structure tag comes out as a type
        // name, not as an identifier.
        if (dbginfo::StructUnionType* structure = info_.FindStructure(text)) {
            value.type = structure;
            return DbgTypeName;
        }
        // The matched text points into the lexer's own buffer; the interned copy stays valid until
        // the pool is reset.
        value.text = pool_.Intern(text);
        return DbgIdentifier;
    case 24: {
        size_t colon = text.find(':');
        // The part before the colon becomes the upper half: "1f:20" gives 0x1F0020. Its bits
        // beyond 16 are lost in the shift.
        value.number = (Digits(text.substr(0, colon), 16) << 16) | Digits(text.substr(colon + 1), 16);
        return DbgAddressLiteral;
    }
    case 25:
        // The point decides the token: "1.5" is a float and "15" an integer. The conversion
        // ignores the locale, so the point is the decimal separator everywhere.
        if (text.find('.') != std::string_view::npos) {
            std::from_chars(text.data(), text.data() + text.size(), value.real);
            return DbgFloat;
        }
        value.number = Digits(text, 10);
        return DbgInteger;
    case 26:
        value.number = Digits(text.substr(2), 16);
        return DbgInteger;
    case 27:
        value.number = Digits(text.substr(0, text.size() - 1), 16);
        return DbgInteger;
    case 28:
        value.number = Digits(text.substr(2), 2);
        return DbgInteger;
    case 29:
        value.number = Digits(text.substr(0, text.size() - 1), 2);
        return DbgInteger;
    default: {
        // Going through unsigned char keeps bytes from 0x80 up at 128 to 255 instead of negative.
        // NUL gets its own code because 0 would read as the end of the input.
        auto c = static_cast<unsigned char>(text.front());
        return c == 0 ? static_cast<int>(DbgNulCharacter) : static_cast<int>(c);
    }
    }
}

} // namespace qor

// The expression evaluator of the Kyv text front end: a recursive descent over the operand text.
#include "tests/support/kyvcore/KyvExpression.h"

#include <cctype>

namespace qor::kyv {

namespace {

// Computes the value of an operand text in 64-bit integers, together with a flag telling whether
// it is relocatable. Each precedence level is a method that calls the next tighter one: "|" binds
// loosest, then "^", "&", shifts, sums, products, signs and finally numbers, names and
// parentheses. All levels move one shared cursor forward and report failure by returning false,
// with a specific reason stored where there is one. Blanks are not skipped, so "1+2" evaluates
// while "1 + 2" is refused.
bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '?' || c == '@';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '$';
}

class Parser {
public:
    Parser(std::string_view text, int64_t location, const NameLookup& lookup)
        : text_(text), location_(location), lookup_(lookup) {}

    // Success needs the whole text used up: "1+2)" evaluates to 3 but is refused for the leftover
    // parenthesis. A stored reason takes precedence over the general message.
    bool Parse(ExpressionValue& result, std::string& why) {
        if (!Or(result)) {
            why = why_.empty() ? "no expression: " + std::string(text_) : why_;
            return false;
        }
        if (at_ != text_.size()) {
            why = "no expression: " + std::string(text_);
            return false;
        }
        return true;
    }

private:
    bool Peek(std::string_view token) const { return text_.substr(at_).starts_with(token); }

    bool Take(std::string_view token) {
        if (!Peek(token))
            return false;
        at_ += token.size();
        return true;
    }

    // The loop makes operators of one level group from the left: 10-4-3 becomes 6, then 3. An
    // unmatched character is no failure here; it is left for a looser level or for the final check
    // in Parse. The relocatable flag stays set once either operand has it.
    template <typename Next, typename Apply>
    bool Binary(ExpressionValue& value, Next next, std::initializer_list<std::string_view> operators, Apply apply) {
        if (!(this->*next)(value))
            return false;
        for (;;) {
            std::string_view taken;
            for (std::string_view candidate : operators)
                if (Peek(candidate)) {
                    taken = candidate;
                    break;
                }
            if (taken.empty())
                return true;
            at_ += taken.size();
            ExpressionValue right;
            if (!(this->*next)(right))
                return false;
            if (!apply(taken, value.value, right.value))
                return false;
            value.relocatable = value.relocatable || right.relocatable;
        }
    }

    bool Or(ExpressionValue& value) {
        return Binary(value, &Parser::Xor, {"|"}, [](std::string_view, int64_t& x, int64_t y) {
            x |= y;
            return true;
        });
    }
    bool Xor(ExpressionValue& value) {
        return Binary(value, &Parser::And, {"^"}, [](std::string_view, int64_t& x, int64_t y) {
            x ^= y;
            return true;
        });
    }
    bool And(ExpressionValue& value) {
        return Binary(value, &Parser::Shift, {"&"}, [](std::string_view, int64_t& x, int64_t y) {
            x &= y;
            return true;
        });
    }
    bool Shift(ExpressionValue& value) {
        return Binary(value, &Parser::Sum, {"<<", ">>"}, [this](std::string_view op, int64_t& x, int64_t y) {
            // The count is checked before shifting. The left shift goes through unsigned so that a
            // negative value can be shifted by its bits, while the right shift keeps the sign:
            // -16>>2 gives -4.
            if (y < 0 || y > 31) {
                why_ = "a shift count outside 0 to 31";
                return false;
            }
            x = op == "<<" ? static_cast<int64_t>(static_cast<uint64_t>(x) << y) : x >> y;
            return true;
        });
    }
    bool Sum(ExpressionValue& value) {
        return Binary(value, &Parser::Product, {"+", "-"}, [](std::string_view op, int64_t& x, int64_t y) {
            x = op == "+" ? x + y : x - y;
            return true;
        });
    }
    bool Product(ExpressionValue& value) {
        return Binary(value, &Parser::Unary, {"*", "/", "%"}, [this](std::string_view op, int64_t& x, int64_t y) {
            // The check covers "/" and "%" alike. Both truncate toward zero, so -7/2 gives -3 and
            // -7%2 gives -1.
            if (op != "*" && y == 0) {
                why_ = "a division by zero";
                return false;
            }
            x = op == "*" ? x * y : op == "/" ? x / y : x % y;
            return true;
        });
    }

    // Signs bind tighter than any binary operator and may be stacked, as in "-~1", because each
    // one calls this method again. The relocatable flag passes through unchanged.
    bool Unary(ExpressionValue& value) {
        if (Take("-")) {
            if (!Unary(value))
                return false;
            value.value = -value.value;
            return true;
        }
        if (Take("~")) {
            if (!Unary(value))
                return false;
            value.value = ~value.value;
            return true;
        }
        if (Take("+"))
            return Unary(value);
        return Primary(value);
    }

    bool Primary(ExpressionValue& value) {
        if (at_ >= text_.size())
            return false;
        if (Take("(")) {
            // Parentheses start again at the loosest level, so (1+2)*3 gives 9.
            if (!Or(value) || !Take(")"))
                return false;
            return true;
        }
        const char c = text_[at_];
        if (std::isdigit(static_cast<unsigned char>(c)) != 0)
            return Number(value);
        // A "$" on its own is the current location and is relocatable. Followed by a name
        // character it begins a name instead, so "$+2" uses the location while "$A" is looked up.
        // This test must stay ahead of the name branch, which would take the lone "$" too.
        if (c == '$' && (at_ + 1 >= text_.size() || !IsNameChar(text_[at_ + 1]))) {
            ++at_;
            value = {location_, true};
            return true;
        }
        if (IsNameStart(c) || c == '$') {
            const size_t start = at_;
            while (at_ < text_.size() && IsNameChar(text_[at_]))
                ++at_;
            const std::string_view name = text_.substr(start, at_ - start);
            value = {};
            if (!lookup_(name, value.value, value.relocatable)) {
                why_ = "an unknown name: " + std::string(name);
                return false;
            }
            return true;
        }
        return false;
    }

    // Takes the whole run of letters and digits before deciding the base, so "12AB" fails instead
    // of being read as 12. "0x1F" and "1FH" both give 31. A hexadecimal number with the suffix
    // must start with a digit, since Primary treats "FFH" as a name.
    bool Number(ExpressionValue& value) {
        size_t end = at_;
        while (end < text_.size() && std::isalnum(static_cast<unsigned char>(text_[end])) != 0)
            ++end;
        std::string_view digits = text_.substr(at_, end - at_);
        int base = 10;
        if (digits.size() > 2 && (digits.starts_with("0x") || digits.starts_with("0X"))) {
            base = 16;
            digits.remove_prefix(2);
        } else if (digits.size() > 1 && (digits.back() == 'H' || digits.back() == 'h')) {
            base = 16;
            digits.remove_suffix(1);
        }
        int64_t number = 0;
        for (char d : digits) {
            int digit = 0;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (base == 16 && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            else if (base == 16 && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else
                return false;
            number = number * base + digit;
            // Testing after each digit limits the number to 32 bits and also keeps the 64-bit
            // accumulator from overflowing on a long run of digits.
            if (number > 0xFFFFFFFFll)
                return false;
        }
        at_ = end;
        value = {number, false};
        return true;
    }

    std::string_view text_;
    int64_t location_;
    const NameLookup& lookup_;
    size_t at_ = 0;
    std::string why_;
};

} // namespace

// The location is the value "$" stands for. On failure the result may hold a partial value, such
// as 1 for "1+X" with X unknown, so it counts only when true is returned; the reason is set only
// on failure.
bool EvaluateExpression(std::string_view text, int64_t location, const NameLookup& lookup, ExpressionValue& result,
                        std::string& why) {
    Parser parser(text, location, lookup);
    return parser.Parse(result, why);
}

} // namespace qor::kyv

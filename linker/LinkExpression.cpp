// A recursive-descent parser over one scanner. Nesting is bounded (the parser stack of the
// grammar this replaces held 500 entries), and so is the tree, so that an option text can
// neither exhaust the stack nor grow the compiled form without end. Evaluation wraps through
// unsigned arithmetic: any value of any operand gives a defined result.
#include "linker/LinkExpression.h"

#include "linker/HexText.h"

#include "common/TextHelpers.h"

namespace qor::kyvbind {

namespace {

// Gives 50 levels, counted by Enter.
constexpr int MaxDepth = 500 / 10; // ten grammar levels per nesting
constexpr int32_t ParseTimeSize = 1234;

enum class Tok {
    End,
    Number,
    Size,
    Function,
    LParen,
    RParen,
    Comma,
    Shl,
    Shr,
    Le,
    Ge,
    Eq,
    Ne,
    Lt,
    Gt,
    And,
    Or,
    Xor,
    Tilde,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Question,
    Colon,
    Bad,
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Next reads one token ahead into token_, and the grammar methods run from Conditional, the
// loosest, down to Primary. Each appends its nodes to out_ and returns the index of its root node,
// or -1 after an error. Operands are appended before their operator: "2+3*4" gives the nodes 2, 3,
// 4, Multiply(1, 2) and Add(0, 3). EvalExpression depends on this order.
class Parser {
public:
    Parser(std::string_view text, LinkExpression& out) : text_(text), out_(out) {}

    ExpressionParse Run() {
        ExpressionParse result;
        Next();
        const int root = Conditional();
        // A complete expression may be followed only by the end or a comma outside parentheses; in
        // "1 2" the second number is an error.
        if (root >= 0 && token_ != Tok::End && token_ != Tok::Comma)
            Fail("syntax error");
        if (!error_.empty()) {
            result.error = error_;
            result.undefined = undefined_;
            // Drops the partly built tree, so that a failed expression evaluates to 0.
            out_.nodes.clear();
            return result;
        }
        result.ok = true;
        // The length reaches up to the stopping comma or the end, counting blanks before it, so a
        // caller can go on from there: "10+2,5" gives 4.
        result.length = tokenStart_;
        return result;
    }

private:
    // The scanner.
    void Next() {
        while (pos_ < text_.size() && IsSpace(text_[pos_]))
            ++pos_;
        tokenStart_ = pos_;
        // A comma outside parentheses is not consumed. This depends on depth_ being right before
        // the call, which is why Primary changes it ahead of scanning.
        if (pos_ >= text_.size() || (text_[pos_] == ',' && depth_ == 0)) {
            token_ = text_.size() > pos_ ? Tok::Comma : Tok::End;
            return;
        }
        const std::string_view rest = text_.substr(pos_);
        auto upperStarts = [&](std::string_view word) {
            if (rest.size() < word.size())
                return false;
            for (size_t i = 0; i < word.size(); ++i)
                if (AsciiToUpper(rest[i]) != word[i])
                    return false;
            return true;
        };
        // Function words must be tested before numbers, since "ABS" would otherwise be read as the
        // hex number AB.
        for (const auto& [word, op] :
             {std::pair{"ABS", ExprOp::Abs}, std::pair{"LOW", ExprOp::Low}, std::pair{"HIGH", ExprOp::High},
              std::pair{"MIN", ExprOp::Min}, std::pair{"MAX", ExprOp::Max}}) {
            if (upperStarts(word)) {
                pos_ += std::string_view(word).size();
                token_ = Tok::Function;
                function_ = op;
                return;
            }
        }
        const char c = AsciiToUpper(rest[0]);
        // Numbers are hex without a prefix, so "10" is 16 and "FFFFFFFF" is -1. With more than
        // eight digits the last eight remain.
        if (HexDigitValue(c) >= 0) {
            uint32_t value = 0;
            while (pos_ < text_.size() && HexDigitValue(text_[pos_]) >= 0)
                value = value * 16u + static_cast<uint32_t>(HexDigitValue(text_[pos_++]));
            number_ = static_cast<int32_t>(value);
            token_ = Tok::Number;
            return;
        }
        // A leading dot marks a decimal number: ".10" is 10. At least one digit must follow it.
        if (c == '.' && rest.size() > 1 && rest[1] >= '0' && rest[1] <= '9') {
            uint32_t value = 0;
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                value = value * 10u + static_cast<uint32_t>(text_[pos_++] - '0');
            number_ = static_cast<int32_t>(value);
            token_ = Tok::Number;
            return;
        }
        if (c == '$') {
            size_t end = pos_ + 1;
            std::string name;
            while (end < text_.size()) {
                const char d = AsciiToUpper(text_[end]);
                if (!((d >= 'A' && d <= 'Z') || (d >= '0' && d <= '9') || d == '_'))
                    break;
                name += d;
                ++end;
            }
            pos_ = end;
            // The name was collected in upper case, so "$size" works as well. Any other name is
            // kept in undefined_ for the caller's message.
            if (name == "SIZE") {
                token_ = Tok::Size;
            } else {
                undefined_ = name;
                token_ = Tok::Bad;
                Fail("Undefined variable");
            }
            return;
        }
        // The first match wins, so two-character operators must stand before their one-character
        // beginnings; otherwise "<<" would be read as two "<".
        static constexpr struct {
            const char* text;
            Tok token;
        } Operators[] = {{"<<", Tok::Shl},    {">>", Tok::Shr},     {"<=", Tok::Le},   {">=", Tok::Ge},
                         {"==", Tok::Eq},     {"!=", Tok::Ne},      {"<", Tok::Lt},    {">", Tok::Gt},
                         {"&", Tok::And},     {"|", Tok::Or},       {"^", Tok::Xor},   {"~", Tok::Tilde},
                         {"+", Tok::Plus},    {"-", Tok::Minus},    {"*", Tok::Star},  {"/", Tok::Slash},
                         {"%", Tok::Percent}, {"?", Tok::Question}, {":", Tok::Colon}, {"(", Tok::LParen},
                         {")", Tok::RParen},  {",", Tok::Comma}};
        for (const auto& o : Operators) {
            const std::string_view op = o.text;
            if (rest.substr(0, op.size()) == op) {
                pos_ += op.size();
                token_ = o.token;
                return;
            }
        }
        token_ = Tok::Bad;
        Fail("syntax error");
    }

    // Keeps the first error, as later ones are mostly its consequences.
    void Fail(const char* message) {
        if (error_.empty())
            error_ = message;
    }

    // An operand of -1 or an earlier error makes the result -1, so callers can pass on results
    // without testing them. Operands that an operator does not use stay 0, and Apply ignores them.
    int Add(ExprOp op, int a = 0, int b = 0, int c = 0, int32_t value = 0) {
        if (!error_.empty() || a < 0 || b < 0 || c < 0)
            return -1;
        if (out_.nodes.size() >= MaxExpressionNodes) {
            Fail("yacc stack overflow");
            return -1;
        }
        out_.nodes.push_back({op, static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c), value});
        return static_cast<int>(out_.nodes.size() - 1);
    }

    bool Expect(Tok token) {
        if (token_ != token) {
            Fail("syntax error");
            return false;
        }
        Next();
        return true;
    }

    // Bounds the recursion. Conditional and Unary call it, and every parenthesis, function
    // argument and sign passes through one of them. A successful call must be matched by a
    // decrement of nesting_.
    bool Enter() {
        if (++nesting_ > MaxDepth) {
            Fail("yacc stack overflow");
            return false;
        }
        return true;
    }

    int Primary() {
        if (!error_.empty())
            return -1;
        switch (token_) {
        case Tok::Number: {
            const int32_t value = number_;
            Next();
            return Add(ExprOp::Number, 0, 0, 0, value);
        }
        case Tok::Size:
            Next();
            return Add(ExprOp::Size);
        case Tok::LParen: {
            // depth_ goes up before the token behind '(' is read and down before Expect reads the
            // one behind ')'. In "(1),2" the comma is therefore seen at depth 0 and ends the
            // expression.
            ++depth_;
            Next();
            const int inner = Conditional();
            --depth_;
            return Expect(Tok::RParen) ? inner : -1;
        }
        case Tok::Function: {
            const ExprOp op = function_;
            Next();
            // The '(' is already the current token here, and Expect reads the token after it,
            // which must be scanned at the raised depth. Inside, the comma of "MIN(1,2)" comes
            // from the operator table and is consumed like any other token.
            ++depth_;
            if (!Expect(Tok::LParen)) {
                --depth_;
                return -1;
            }
            const int first = Conditional();
            int second = 0;
            if (op == ExprOp::Min || op == ExprOp::Max) {
                if (Expect(Tok::Comma))
                    second = Conditional();
            }
            --depth_;
            if (!Expect(Tok::RParen))
                return -1;
            return Add(op, first, second);
        }
        default:
            Fail("syntax error");
            return -1;
        }
    }

    // Signs bind tighter than any binary operator, so "-1+2" is 1. Each sign recurses once and
    // counts as a nesting level, which keeps a long row of them from exhausting the stack.
    int Unary() {
        if (token_ == Tok::Minus || token_ == Tok::Tilde) {
            const ExprOp op = token_ == Tok::Minus ? ExprOp::Negate : ExprOp::Complement;
            if (!Enter())
                return -1;
            Next();
            const int operand = Unary();
            --nesting_;
            return Add(op, operand);
        }
        return Primary();
    }

    // Parses one precedence level: operands come from the next tighter level, and the loop makes
    // equal operators group from the left, so "8-2-1" is 5.
    template <class Lower>
    int Binary(Lower lower, std::initializer_list<std::pair<Tok, ExprOp>> ops) {
        int left = (this->*lower)();
        while (left >= 0) {
            const std::pair<Tok, ExprOp>* match = nullptr;
            for (const auto& op : ops)
                if (op.first == token_)
                    match = &op;
            if (match == nullptr)
                break;
            Next();
            left = Add(match->second, left, (this->*lower)());
        }
        return left;
    }

    int Multiplicative() {
        return Binary(&Parser::Unary,
                      {{Tok::Star, ExprOp::Multiply}, {Tok::Slash, ExprOp::Divide}, {Tok::Percent, ExprOp::Modulo}});
    }
    int Additive() {
        return Binary(&Parser::Multiplicative, {{Tok::Plus, ExprOp::Add}, {Tok::Minus, ExprOp::Subtract}});
    }
    // Unlike in C, the bit operators bind tighter than shifts and comparisons, and '|' and '^'
    // share one level: "1<<2|1" is 1 << 3 = 8, where C gives 5. Changing the order of these calls
    // changes the value of existing option texts.
    int BitAnd() { return Binary(&Parser::Additive, {{Tok::And, ExprOp::And}}); }
    int BitOr() { return Binary(&Parser::BitAnd, {{Tok::Or, ExprOp::Or}, {Tok::Xor, ExprOp::Xor}}); }
    int Shift() { return Binary(&Parser::BitOr, {{Tok::Shl, ExprOp::ShiftLeft}, {Tok::Shr, ExprOp::ShiftRight}}); }
    int Relational() {
        return Binary(&Parser::Shift, {{Tok::Lt, ExprOp::Less},
                                       {Tok::Le, ExprOp::LessEqual},
                                       {Tok::Gt, ExprOp::Greater},
                                       {Tok::Ge, ExprOp::GreaterEqual}});
    }
    int Equality() { return Binary(&Parser::Relational, {{Tok::Eq, ExprOp::Equal}, {Tok::Ne, ExprOp::NotEqual}}); }
    // Both branches recurse into this method, so "a?b:c?d:e" groups as a?b:(c?d:e).
    int Conditional() {
        if (!Enter())
            return -1;
        const int condition = Equality();
        int result = condition;
        if (condition >= 0 && token_ == Tok::Question) {
            Next();
            const int yes = Conditional();
            if (Expect(Tok::Colon))
                result = Add(ExprOp::Conditional, condition, yes, Conditional());
            else
                result = -1;
        }
        --nesting_;
        return result;
    }

    std::string_view text_;
    LinkExpression& out_;
    size_t pos_ = 0;
    size_t tokenStart_ = 0;
    int depth_ = 0; // parentheses: a ',' inside them does not end the expression
    int nesting_ = 0;
    Tok token_ = Tok::End;
    int32_t number_ = 0;
    ExprOp function_ = ExprOp::Abs;
    std::string error_;
    std::string undefined_;
};

// U and S move values to unsigned and back, so that arithmetic in Apply wraps modulo 2^32 instead
// of overflowing a signed type.
uint32_t U(int32_t v) {
    return static_cast<uint32_t>(v);
}
int32_t S(uint32_t v) {
    return static_cast<int32_t>(v);
}

// Computes one node from operand values that are already known. Both branches of a conditional
// have been evaluated by then, so every operator needs a defined result for any input, even in a
// branch not chosen.
int32_t Apply(const ExprNode& n, int32_t a, int32_t b, int32_t c, int32_t size) {
    switch (n.op) {
    case ExprOp::Number:
        return n.value;
    case ExprOp::Size:
        return size;
    case ExprOp::Negate:
        return S(0u - U(a));
    case ExprOp::Complement:
        return S(~U(a));
    case ExprOp::Abs:
        // The most negative value has no positive counterpart and stays as it is.
        return a < 0 ? S(0u - U(a)) : a;
    case ExprOp::Low:
        return S(U(a) & 0xFFFFu);
    case ExprOp::High:
        return S(U(a) >> 16);
    case ExprOp::Min:
        return a < b ? a : b;
    case ExprOp::Max:
        return a > b ? a : b;
    case ExprOp::Multiply:
        return S(U(a) * U(b));
    case ExprOp::Divide:
        // Division by zero yields 0. The divisor -1 is handled by negation, because dividing the
        // most negative value by it would overflow. Other quotients round toward zero: -7 / 2 is
        // -3.
        return b == 0 ? 0 : (b == -1 ? S(0u - U(a)) : a / b);
    case ExprOp::Modulo:
        // A remainder by -1 is 0 anyway, but computing it for the most negative value would be
        // undefined.
        return b == 0 || b == -1 ? 0 : a % b;
    case ExprOp::Add:
        return S(U(a) + U(b));
    case ExprOp::Subtract:
        return S(U(a) - U(b));
    case ExprOp::And:
        return S(U(a) & U(b));
    case ExprOp::Or:
        return S(U(a) | U(b));
    case ExprOp::Xor:
        return S(U(a) ^ U(b));
    case ExprOp::ShiftLeft:
        // Only the low five bits of the count are used, so a shift by 32 leaves the value
        // unchanged.
        return S(U(a) << (U(b) & 31u));
    case ExprOp::ShiftRight:
        // Shifts the signed value, so the sign is kept: -16 >> 2 is -4.
        return a >> (U(b) & 31u);
    case ExprOp::Less:
        // Comparisons are signed and give 1 or 0, so "FFFFFFFF<1" is 1.
        return a < b;
    case ExprOp::LessEqual:
        return a <= b;
    case ExprOp::Greater:
        return a > b;
    case ExprOp::GreaterEqual:
        return a >= b;
    case ExprOp::Equal:
        return a == b;
    case ExprOp::NotEqual:
        return a != b;
    case ExprOp::Conditional:
        // Only a value above 0 selects the first branch; a negative condition selects the second.
        return a > 0 ? b : c;
    }
    return 0;
}

} // namespace

ExpressionParse ParseExpression(std::string_view text, LinkExpression& expression) {
    // Clears what an earlier parse left, as node indexes count from the start of this vector.
    expression.nodes.clear();
    ExpressionParse result = Parser(text, expression).Run();
    if (result.ok)
        EvalExpression(expression, ParseTimeSize);
    return result;
}

// Operands always come before the node that uses them, so one pass in order evaluates the tree.
int32_t EvalExpression(const LinkExpression& expression, int32_t size) {
    if (expression.nodes.empty())
        return 0;
    std::vector<int32_t> values(expression.nodes.size());
    for (size_t i = 0; i < expression.nodes.size(); ++i) {
        const ExprNode& n = expression.nodes[i];
        // An index not below the current node reads as 0. This covers the first node, whose unused
        // operands have index 0, its own.
        auto at = [&](uint16_t k) { return k < i ? values[k] : 0; };
        values[i] = Apply(n, at(n.a), at(n.b), at(n.c), size);
    }
    // The root is appended last, after all its operands, so its value is the result.
    return values.back();
}

} // namespace qor::kyvbind

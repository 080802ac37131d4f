// The parse loop alternates between two positions: where an operand must start (prefix
// operators, '(' of a group or a cast, primaries) and where an operator may follow (postfix,
// binary operators, ')', ']', the display format, the end). Before a binary operator is
// pushed, every operator on the stack that binds at least as tightly is reduced; postfix
// forms apply at once to the operand on top, so they bind tighter than prefix operators.
#include "debug/expr/DbgExprParser.h"

#include <algorithm>

namespace qor {

namespace {

using Kind = DbgExpression::NodeKind;
using Entry = DbgExpr::Entry;
using Tag = DbgExpr::Entry::Tag;

// Turns the tokens of a debugger expression into a tree of pool nodes. Run drives Parse, which
// alternates between Operand, helped by Primary and Cast, and a loop over operators; they push
// entries on the shared DbgExpr stack, and Reduce folds those entries into nodes when precedence
// or a closing token calls for it. One token is read ahead, so a step that succeeds leaves the
// next unconsumed token in token_. The lexer's pool receives the display format and the root only
// after the whole text has parsed.
constexpr int PrefixPrecedence = 7;

struct BinaryOperator {
    Kind kind;
    int precedence;
};

// Gives the node kind and level of a token met after an operand; a higher level binds tighter, and
// op is left alone when the result is false. '*' and '-' mean multiply and subtract here, because
// Operand() has already taken those that stand in prefix position.
bool BinaryOf(int token, BinaryOperator& op) {
    switch (token) {
    case '|':
        op = {Kind::ArithOr, 1};
        return true;
    case '^':
        op = {Kind::ArithExor, 2};
        return true;
    case '&':
        op = {Kind::ArithAnd, 3};
        return true;
    case DbgShiftLeft:
        op = {Kind::Shl, 4};
        return true;
    case DbgShiftRight:
        op = {Kind::Shr, 4};
        return true;
    case '+':
        op = {Kind::Add, 5};
        return true;
    case '-':
        op = {Kind::Sub, 5};
        return true;
    case '*':
        op = {Kind::Mul, 6};
        return true;
    case '/':
        op = {Kind::Div, 6};
        return true;
    case '%':
        op = {Kind::Mod, 6};
        return true;
    default:
        return false;
    }
}

// The kind comes from BinaryOf, so the default branch stands for Shr alone. A new operator needs a
// case here as well as there, or it would silently become a right shift.
DbgExpression* MakeBinary(DbgNodePool& pool, Kind kind, DbgExpression* l, DbgExpression* r) {
    using E = DbgExpression;
    switch (kind) {
    case Kind::Add:
        return pool.Make<E::ExAdd>(l, r);
    case Kind::Sub:
        return pool.Make<E::ExSub>(l, r);
    case Kind::Mul:
        return pool.Make<E::ExMul>(l, r);
    case Kind::Div:
        return pool.Make<E::ExDiv>(l, r);
    case Kind::Mod:
        return pool.Make<E::ExMod>(l, r);
    case Kind::ArithOr:
        return pool.Make<E::ExArithOr>(l, r);
    case Kind::ArithExor:
        return pool.Make<E::ExArithExor>(l, r);
    case Kind::ArithAnd:
        return pool.Make<E::ExArithAnd>(l, r);
    case Kind::Shl:
        return pool.Make<E::ExShl>(l, r);
    default:
        return pool.Make<E::ExShr>(l, r);
    }
}

DbgExpression* MakePrefix(DbgNodePool& pool, Kind kind, DbgExpression* operand) {
    using E = DbgExpression;
    switch (kind) {
    case Kind::Deref:
        return pool.Make<E::ExDeref>(operand);
    case Kind::Neg:
        return pool.Make<E::ExNeg>(operand);
    default:
        return pool.Make<E::ExArithNot>(operand);
    }
}

class Parser {
public:
    Parser(DbgExpr& stack, DbgExpressionLexer& lexer, YyInOutIf& io)
        : stack_(stack), lexer_(lexer), pool_(lexer.Pool()), info_(lexer.Info()), io_(io) {}

    int Run() {
        stack_.Clear();
        bool ok = Parse();
        stack_.Clear();
        // When the lexer has flagged a failure, no second message is added here; the generic texts
        // below are for errors found by the parser itself.
        if (ok || lexer_.Failed())
            return ok ? 0 : 1;
        io_.Error(overflow_ ? "yacc stack overflow" : "syntax error");
        return 1;
    }

private:
    void Advance() { token_ = lexer_.Next(value_); }

    bool Push(const Entry& entry) {
        if (stack_.Push(entry))
            return true;
        overflow_ = true;
        return false;
    }
    // Kind::Add and the precedence 0 are only fillers: Reduce reads those fields from operator
    // entries, not from operands.
    bool PushOperand(DbgExpression* node) { return Push(Entry{Tag::Operand, Kind::Add, 0, node, nullptr}); }

    bool Parse() {
        Advance();
        for (;;) {
            if (lexer_.Failed())
                return false;
            if (!Operand())
                return false;
            // Operator position: postfix forms, then what ends or continues the expression.
            for (;;) {
                if (lexer_.Failed())
                    return false;
                if (token_ == '.' || token_ == DbgArrow) {
                    bool pointer = token_ == DbgArrow;
                    Advance();
                    if (token_ != DbgIdentifier)
                        return false;
                    // This reference is good only until the next Push, which may move the entries
                    // to a larger array. The member name must also be used before the Advance
                    // below replaces value_.
                    Entry& top = stack_.FromTop(0);
                    if (pointer)
                        top.node = pool_.Make<DbgExpression::ExPtrMember>(top.node, value_.text);
                    else
                        top.node = pool_.Make<DbgExpression::ExStructMember>(top.node, value_.text);
                    Advance();
                } else if (token_ == '[') {
                    // The array operand stays below the bracket entry while the index is parsed.
                    // Leaving the inner loop returns to operand position, so "a[]" fails there.
                    if (!Push(Entry{Tag::Bracket, Kind::Add, 0, nullptr, nullptr}))
                        return false;
                    Advance();
                    break;
                } else if (token_ == ']') {
                    // The bracket entry stops the reduction, so for "a[i+1]" only i+1 is folded.
                    // The stack then holds a, the bracket and the index; the array node replaces a
                    // and the other two are popped.
                    Reduce(0);
                    if (stack_.Size() < 3 || stack_.FromTop(1).tag != Tag::Bracket ||
                        stack_.FromTop(2).tag != Tag::Operand)
                        return false;
                    DbgExpression* index = stack_.FromTop(0).node;
                    Entry& array = stack_.FromTop(2);
                    array.node = pool_.Make<DbgExpression::ExArray>(array.node, index);
                    stack_.Pop(2);
                    Advance();
                } else if (token_ == ')') {
                    // The parenthesis entry stops the folding in the same way. Only the inner node
                    // survives, as a plain operand, so operators outside cannot split the group.
                    Reduce(0);
                    if (stack_.Size() < 2 || stack_.FromTop(1).tag != Tag::Paren)
                        return false;
                    DbgExpression* inner = stack_.FromTop(0).node;
                    stack_.Pop(2);
                    if (!PushOperand(inner))
                        return false;
                    Advance();
                } else if (BinaryOperator op{}; BinaryOf(token_, op)) {
                    // Folding equal levels too makes operators associate to the left: at the
                    // second '-' of "8-3-2" the entry for 8-3 is already built. In "1+2*3" the '+'
                    // has level 5, below the 6 of '*', and waits.
                    Reduce(op.precedence);
                    if (!Push(Entry{Tag::Binary, op.kind, op.precedence, nullptr, nullptr}))
                        return false;
                    Advance();
                    break;
                } else if (token_ == DbgDisplayFormat || token_ == DbgEnd) {
                    Reduce(0);
                    // An unclosed group or index leaves more than one entry: "(a" ends with the
                    // parenthesis and a, and is refused.
                    if (stack_.Size() != 1)
                        return false;
                    if (token_ == DbgDisplayFormat) {
                        // The format values are saved because Advance may overwrite value_. They
                        // are stored only after the end is confirmed, since a display format must
                        // be the last token.
                        int kind = value_.formatKind;
                        int digits = value_.digits;
                        Advance();
                        if (token_ != DbgEnd || lexer_.Failed())
                            return false;
                        pool_.SetFormat(kind, digits);
                    }
                    pool_.SetRoot(stack_.FromTop(0).node);
                    return true;
                } else {
                    return false;
                }
            }
        }
    }

    // Operand position: prefix operators and casts are pushed until a primary is read.
    bool Operand() {
        for (;;) {
            if (lexer_.Failed())
                return false;
            switch (token_) {
            case '*':
            case '-':
            case '~': {
                Kind kind = token_ == '*' ? Kind::Deref : token_ == '-' ? Kind::Neg : Kind::ArithNot;
                if (!Push(Entry{Tag::Prefix, kind, PrefixPrecedence, nullptr, nullptr}))
                    return false;
                Advance();
                continue;
            }
            case '(':
                // One more token decides between a cast and a group: a type name directly after
                // '(' starts a cast, anything else begins a nested expression with that token
                // still unconsumed.
                Advance();
                if (token_ == DbgTypeName) {
                    if (!Cast())
                        return false;
                } else if (!Push(Entry{Tag::Paren, Kind::Add, 0, nullptr, nullptr})) {
                    return false;
                }
                continue;
            default:
                return Primary();
            }
        }
    }

    // After "(" and a type name: '*', "far *" and "const" in any order, then ')'.
    bool Cast() {
        // Each modifier wraps the type built so far, so the order matters: "const *" gives a
        // pointer to a const type, "* const" a const pointer.
        dbginfo::BaseType* type = value_.type;
        for (;;) {
            Advance();
            if (token_ == '*') {
                type = info_.GetPointerTo(type, false);
            } else if (token_ == DbgFar) {
                Advance();
                if (token_ != '*')
                    return false;
                type = info_.GetPointerTo(type, true);
            } else if (token_ == DbgConst) {
                type = info_.GetConstOf(type);
            } else if (token_ == ')') {
                break;
            } else {
                return false;
            }
            if (type == nullptr)
                return false;
        }
        // The ')' is consumed before the push, so Operand() continues with the start of the value
        // to be cast, which may itself begin with a prefix or another cast.
        Advance();
        return Push(Entry{Tag::Cast, Kind::Type, PrefixPrecedence, nullptr, type});
    }

    bool Primary() {
        using E = DbgExpression;
        DbgExpression* node = nullptr;
        switch (token_) {
        case DbgIdentifier:
            node = pool_.Make<E::ExSymbol>(value_.text);
            break;
        case DbgInteger: {
            // The number is saved before looking for ':', because reading on may replace value_.
            // Without a colon the token just read belongs to the caller, so this path must skip
            // the Advance at the end.
            uint32_t first = value_.number;
            Advance();
            if (token_ != ':')
                return PushOperand(pool_.Make<E::ExInteger>(first)); // the token behind is read
            Advance();
            if (token_ != DbgInteger)
                return false;
            // The second part is cut to 16 bits: 0x12:0x3456 gives 0x123456, and so does
            // 0x12:0x13456.
            node = pool_.Make<E::ExAddress>((first << 16) | (value_.number & 0xFFFF));
            break;
        }
        case DbgAddressLiteral:
            node = pool_.Make<E::ExAddress>(value_.number);
            break;
        case DbgRegister:
            node = pool_.Make<E::ExKyvReg>(value_.number);
            break;
        case DbgIramPrefix:
        case DbgPortPrefix: {
            bool iram = token_ == DbgIramPrefix;
            Advance();
            if (token_ != DbgInteger)
                return false;
            node = iram ? static_cast<DbgExpression*>(pool_.Make<E::ExIRam>(value_.number))
                        : pool_.Make<E::ExPort>(value_.number);
            break;
        }
        case DbgCoreSelector: {
            uint32_t core = value_.number;
            Advance();
            if (token_ == DbgInteger)
                node = pool_.Make<E::ExWyxAddress>(core, value_.number);
            else if (token_ == DbgIdentifier)
                node = pool_.Make<E::ExWyxSymbol>(core, value_.text);
            else
                return false;
            break;
        }
        default:
            return false;
        }
        Advance();
        return PushOperand(node);
    }

    // Reduces the operators below the top operand that bind at least as tightly as precedence.
    void Reduce(int precedence) {
        // Works from the top down, so the innermost prefix is applied first: "-~a" becomes Neg of
        // ArithNot of a. An entry that may not be folded yet ends the loop and shields everything
        // below it.
        while (stack_.Size() >= 2 && stack_.FromTop(0).tag == Tag::Operand) {
            Entry& op = stack_.FromTop(1);
            DbgExpression* right = stack_.FromTop(0).node;
            if (op.tag == Tag::Binary && op.precedence >= precedence && stack_.Size() >= 3 &&
                stack_.FromTop(2).tag == Tag::Operand) {
                Entry& left = stack_.FromTop(2);
                left.node = MakeBinary(pool_, op.op, left.node, right);
                stack_.Pop(2);
            } else if (op.tag == Tag::Prefix || op.tag == Tag::Cast) {
                // Prefixes and casts fold without comparing levels, as they bind tighter than
                // every binary operator: "-a*b" multiplies the negated a.
                DbgExpression* node =
                    op.tag == Tag::Cast ? static_cast<DbgExpression*>(pool_.Make<DbgExpression::ExType>(op.type, right))
                                        : MakePrefix(pool_, op.op, right);
                stack_.Pop(1);
                // After the pop the operator's own slot is on top; overwriting it with the new
                // operand lets the loop test the entry below.
                stack_.FromTop(0) = Entry{Tag::Operand, Kind::Add, 0, node, nullptr};
            } else {
                break;
            }
        }
    }

    DbgExpr& stack_;
    DbgExpressionLexer& lexer_;
    DbgNodePool& pool_;
    DebugInfo& info_;
    YyInOutIf& io_;
    // The token not yet consumed. value_ belongs to it, so anything needed from value_ later must
    // be copied before Advance.
    int token_ = DbgEnd;
    DbgTokenValue value_;
    // Set when a push finds the stack full, so that Run can tell this failure from a syntax error.
    bool overflow_ = false;
};

} // namespace

// The entry must not refer to an element of this stack, because growing frees the old array before
// the entry is copied. A false result leaves the stack unchanged.
bool DbgExpr::Push(const Entry& entry) {
    if (size_ == capacity_) {
        if (capacity_ >= MaxEntries)
            return false;
        // Doubling from 128 reaches MaxEntries exactly, after eight steps. Clear keeps the array,
        // so later parses reuse the capacity.
        size_t grown = capacity_ == 0 ? 128 : std::min(capacity_ * 2, MaxEntries);
        auto larger = std::make_unique<Entry[]>(grown);
        std::copy(entries_.get(), entries_.get() + size_, larger.get());
        entries_ = std::move(larger);
        capacity_ = grown;
    }
    entries_[size_++] = entry;
    return true;
}

// The Parser object lasts for this one call; only the stack storage in parser and the nodes in the
// lexer's pool outlive it.
int ParseDbgExpression(DbgExpr& parser, DbgExpressionLexer& lexer, YyInOutIf& io) {
    return Parser(parser, lexer, io).Run();
}

} // namespace qor

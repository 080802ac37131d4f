// Parser of the debugger expression language: a shift-reduce operator-precedence parser over
// an explicit stack, so that deeply nested input ("((((...") costs stack entries, never C++
// stack frames. Levels, lowest first: '|', '^', '&', shifts, '+' '-', '*' '/' '%', the prefix
// operators and casts, then the postfix member and index forms; binary operators associate to
// the left. The first error ends the parse with "syntax error"; a stack that would pass 32768
// entries ends it with "yacc stack overflow".
#pragma once
#include "common/YyInOut.h"
#include "debug/expr/DbgExpression.h"
#include "debug/expr/DbgExpressionLexer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qor {

// The parser's working storage, kept by the caller so that its stack can be reused.
class DbgExpr {
public:
    static constexpr size_t MaxEntries = 32768;

    struct Entry {
        enum class Tag : uint8_t { Operand, Binary, Prefix, Cast, Paren, Bracket };
        Tag tag;
        DbgExpression::NodeKind op; // Binary, Prefix
        int precedence;             // Binary
        DbgExpression* node;        // Operand
        dbginfo::BaseType* type;    // Cast
    };

    DbgExpr() = default;
    DbgExpr(const DbgExpr&) = delete;
    DbgExpr& operator=(const DbgExpr&) = delete;

    // False when the stack is full; it grows to 128 entries first, then doubles.
    bool Push(const Entry& entry);
    void Pop(size_t count) { size_ -= count; }
    void Clear() { size_ = 0; }
    size_t Size() const { return size_; }
    Entry& FromTop(size_t index) { return entries_[size_ - 1 - index]; }

private:
    std::unique_ptr<Entry[]> entries_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// 0 on success (the root is in the lexer's node pool, a display format set there too), 1 on
// failure (the message went to io).
int ParseDbgExpression(DbgExpr& parser, DbgExpressionLexer& lexer, YyInOutIf& io);

} // namespace qor

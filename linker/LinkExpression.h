// The link-time expression language of patch lists: integers over the image size ("$Size"),
// evaluated when the image size is known. An expression is compiled once into a small tree
// and evaluated again for every image it is written into.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvbind {

enum class ExprOp : uint8_t {
    Number,
    Size,
    Negate,
    Complement,
    Abs,
    Low,
    High,
    Min,
    Max,
    Multiply,
    Divide,
    Modulo,
    Add,
    Subtract,
    And,
    Or,
    Xor,
    ShiftLeft,
    ShiftRight,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    Conditional,
};

struct ExprNode {
    ExprOp op;
    uint16_t a, b, c; // operand nodes
    int32_t value;
};

struct LinkExpression {
    std::vector<ExprNode> nodes; // the root is the last node
};

// The compiled form is kept small: a tree of at most this many bytes.
inline constexpr size_t MaxExpressionBytes = 1024;
inline constexpr size_t MaxExpressionNodes = MaxExpressionBytes / sizeof(ExprNode);

struct ExpressionParse {
    bool ok = false;
    size_t length = 0;     // characters of the text that belong to the expression
    std::string error;     // the parser's message
    std::string undefined; // the name of an unknown variable
};

// Parses from the start of text up to a ',' outside parentheses or the end.
ExpressionParse ParseExpression(std::string_view text, LinkExpression& expression);

int32_t EvalExpression(const LinkExpression& expression, int32_t size);

} // namespace qor::kyvbind

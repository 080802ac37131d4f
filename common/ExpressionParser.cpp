// Recursive-descent compiler of the formula language. Nodes are written as soon as their
// operands are complete, each directly below the ones before it, so children always lie
// above their parent and the last node written is the root. Nesting is counted and limited,
// which keeps the recursion shallow whatever the input.
#include "common/ExpressionParser.h"

#include "common/ExpressionFormat.h"
#include "common/ExpressionScanner.h"

#include <initializer_list>

namespace qor::expr {
namespace {

// Nesting levels (parentheses, function arguments, branches, unary minus) at most.
constexpr int MaxNesting = 500;

// The parsing methods return the position of a finished node as an offset into the code buffer, or
// -1 once something has failed; callers pass the -1 up at once. Tokens are fetched on demand
// through a window of two, the current one and one lookahead, which only Statement needs to
// recognise an assignment.
class Parser {
public:
    explicit Parser(ExContext& context) : context(context), scanner(context) {}

    bool Run();
    int NodesWritten() const { return nodesWritten; }

private:
    const Token& Current();
    const Token& Peek();
    void Advance();
    bool IsChar(char c) { return Current().type == TokenType::Char && Current().ch == c; }
    bool Expect(char c);
    int Fail(const char* message);

    int Statement();
    int Expression();
    int Binary(int level);
    int Unary();
    int Primary();
    int Emit(uint8_t kind, uint8_t op, std::initializer_list<int> children);
    int ConstantIndex(double value);
    uint8_t BinaryOperator(int level);

    ExContext& context;
    Scanner scanner;
    Token current;
    Token lookahead;
    bool haveCurrent = false;
    bool haveLookahead = false;
    int nesting = 0;
    bool failed = false;
    int nodesWritten = 0;
};

// Keeps the nesting count in step on every way out of a nested construct.
class NestingGuard {
public:
    explicit NestingGuard(int& nesting) : nesting(nesting) { ++nesting; }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    // The constructor has already counted this level, so 500 levels pass and the 501st fails. One
    // level of parentheses costs about nine nested calls, from Expression through the Binary
    // levels to Primary.
    bool TooDeep() const { return nesting > MaxNesting; }

private:
    int& nesting;
};

// Takes over a token that Peek has already read before asking the scanner for another, which keeps
// tokens in source order. The reference stays tied to the member, so its contents change when the
// next token is loaded.
const Token& Parser::Current() {
    if (!haveCurrent) {
        current = haveLookahead ? lookahead : scanner.Next();
        haveLookahead = false;
        haveCurrent = true;
    }
    return current;
}

const Token& Parser::Peek() {
    Current();
    if (!haveLookahead) {
        lookahead = scanner.Next();
        haveLookahead = true;
    }
    return lookahead;
}

// Loads the current token first if need be, so that two calls in a row drop two tokens. The next
// one is not scanned until somebody asks for it.
void Parser::Advance() {
    Current();
    haveCurrent = false;
}

// Returns -1 so that callers can fail and leave in one statement. Only the first message from the
// parser goes out; a null message marks the failure silently.
int Parser::Fail(const char* message) {
    // The scanner has already said why an invalid token stopped the parse.
    if (!failed && message != nullptr)
        ReportError(context, message);
    failed = true;
    return -1;
}

bool Parser::Expect(char c) {
    if (!IsChar(c)) {
        Fail(Current().type == TokenType::Invalid ? nullptr : "syntax error");
        return false;
    }
    Advance();
    return true;
}

// Parses statements until the source ends. "a" and "a;" are both complete, and "a;b;" is too if
// there is room for two roots, but "a;b" is a syntax error. A second statement needs a root table,
// because its caller could not find the earlier roots otherwise.
bool Parser::Run() {
    int rootCapacity = context.roots != nullptr && context.rootCapacity > 0 ? context.rootCapacity : 0;
    for (int statements = 1;; ++statements) {
        int root = Statement();
        if (root < 0)
            return false;
        if (statements > 1) {
            if (rootCapacity == 0 || context.rootCount >= rootCapacity) {
                Fail(rootCapacity == 0 ? "Statement Concatenation not allowed" : "Too many Statements");
                return false;
            }
        }
        // Without a root table a single statement still compiles; its root is then found only by
        // its place right behind the constants.
        if (context.rootCount < rootCapacity)
            context.roots[context.rootCount++] = context.code + root;
        if (Current().type == TokenType::End) {
            // Only a single statement may go without its ';'.
            if (statements == 1)
                return true;
            Fail("syntax error");
            return false;
        }
        if (!Expect(';'))
            return false;
        if (Current().type == TokenType::End)
            return true;
    }
}

int Parser::Statement() {
    const Token& first = Current();
    if ((first.type == TokenType::Variable || first.type == TokenType::NewVariable) && Peek().type == TokenType::Char &&
        Peek().ch == '=') {
        // The index must be copied out here: the second Advance moves the lookahead into the
        // current token, and the reference then shows the '=' instead of the name.
        int variable = first.variable;
        Advance();
        Advance();
        int value = Expression();
        if (value < 0)
            return -1;
        return Emit(KindAssignment, static_cast<uint8_t>(variable), {value});
    }
    return Expression();
}

// Both branches are parsed by Expression itself, so conditionals group to the right: a ? b : c ? d
// : e reads as a ? b : (c ? d : e). An assignment is not accepted here, only at the start of a
// statement.
int Parser::Expression() {
    NestingGuard guard(nesting);
    if (guard.TooDeep())
        return Fail("yacc stack overflow");
    int condition = Binary(0);
    if (condition < 0 || !IsChar('?'))
        return condition;
    Advance();
    int then = Expression();
    if (then < 0 || !Expect(':'))
        return -1;
    int otherwise = Expression();
    if (otherwise < 0)
        return -1;
    return Emit(KindConditional, 0, {condition, then, otherwise});
}

// Gives 0 when the current token is no operator of this level; that cannot be mistaken for an
// operator, since their numbers start at 5. The token is not consumed.
uint8_t Parser::BinaryOperator(int level) {
    const Token& token = Current();
    switch (level) {
    case 0:
        if (token.type == TokenType::Equal)
            return OpEqual;
        if (token.type == TokenType::NotEqual)
            return OpNotEqual;
        return 0;
    case 1:
        if (token.type == TokenType::LessEqual)
            return OpLessEqual;
        if (token.type == TokenType::GreaterEqual)
            return OpGreaterEqual;
        if (IsChar('<'))
            return OpLess;
        if (IsChar('>'))
            return OpGreater;
        return 0;
    case 2:
        return IsChar('+') ? OpAdd : IsChar('-') ? OpSubtract : 0;
    case 3:
        return IsChar('*') ? OpMultiply : IsChar('/') ? OpDivide : IsChar('%') ? OpRemainder : 0;
    case 4:
        return IsChar('^') ? OpPower : 0;
    default:
        return 0;
    }
}

// Levels 0 to 4 from the weakest binding: equality, comparison, sums, products, powers;
// every level associates to the left.
int Parser::Binary(int level) {
    if (level > 4)
        return Unary();
    // Both operands come from the next tighter level, and the loop folds each result into the left
    // side. So 2^3^2 is (2^3)^2 = 64.
    int left = Binary(level + 1);
    while (left >= 0) {
        uint8_t op = BinaryOperator(level);
        if (op == 0)
            break;
        Advance();
        int right = Binary(level + 1);
        if (right < 0)
            return -1;
        left = Emit(KindBinary, op, {left, right});
    }
    return left;
}

// Minus binds tighter than every binary operator, powers included: -2^2 is (-2)^2 = 4. Each minus
// in a row counts as a nesting level, since the method calls itself.
int Parser::Unary() {
    if (!IsChar('-'))
        return Primary();
    NestingGuard guard(nesting);
    if (guard.TooDeep())
        return Fail("yacc stack overflow");
    Advance();
    int operand = Unary();
    if (operand < 0)
        return -1;
    return Emit(KindUnary, OpNegate, {operand});
}

int Parser::Primary() {
    // A copy, because Expect and Expression load further tokens into the member while token.op is
    // still needed.
    Token token = Current();
    switch (token.type) {
    case TokenType::Number: {
        Advance();
        int index = ConstantIndex(token.value);
        if (index < 0)
            return -1;
        return Emit(KindConstant, static_cast<uint8_t>(index), {});
    }
    case TokenType::Variable:
        Advance();
        return Emit(KindVariable, static_cast<uint8_t>(token.variable), {});
    case TokenType::Undefined:
        return Fail("Undefined variable");
    case TokenType::Invalid:
        return Fail(nullptr);
    case TokenType::Function: {
        Advance();
        if (!Expect('('))
            return -1;
        int operand = Expression();
        if (operand < 0 || !Expect(')'))
            return -1;
        return Emit(KindUnary, token.op, {operand});
    }
    case TokenType::Length: {
        Advance();
        if (!Expect('('))
            return -1;
        int first = Expression();
        if (first < 0 || !Expect(','))
            return -1;
        int second = Expression();
        if (second < 0 || !Expect(')'))
            return -1;
        return Emit(KindBinary, OpLength, {first, second});
    }
    case TokenType::Char:
        if (token.ch == '(') {
            Advance();
            int inner = Expression();
            if (inner < 0 || !Expect(')'))
                return -1;
            return inner;
        }
        return Fail("syntax error");
    // A NewVariable ends up here too: a name seen for the first time can be assigned to but not
    // read.
    default:
        return Fail("syntax error");
    }
}

// Equal constants share one slot, so 2 + 2 stores a single value and both leaves carry the same
// index. Returns -1 when the table is full or absent.
int Parser::ConstantIndex(double value) {
    int capacity = context.constants == nullptr ? 0 : context.constantCapacity;
    if (capacity > MaxConstants)
        capacity = MaxConstants;
    for (int i = 0; i < context.constantCount; ++i) {
        if (context.constants[i] == value)
            return i;
    }
    // A formula whose constants do not fit is not compiled: a stand-in constant would give
    // a wrong value without a sign of it.
    if (context.constantCount >= capacity)
        return Fail("Constants Buffer overflow");
    context.constants[context.constantCount] = value;
    return context.constantCount++;
}

// Nodes grow down from the end of the buffer while names grow up from its start, and at least one
// byte must stay free between them. In a 100-byte buffer, 1 + 2 puts its leaves at 98 and 96 and
// the sum at 90, with child distances 8 and 6. The free position moves only once the node is
// complete.
int Parser::Emit(uint8_t kind, uint8_t op, std::initializer_list<int> children) {
    int size = 2 + 2 * static_cast<int>(children.size());
    long room = static_cast<long>(context.codeFree) - context.namesUsed;
    if (room <= size)
        return Fail("Code Buffer overflow");
    int position = context.codeFree - size;
    uint8_t* node = context.code + position;
    Write16(node, static_cast<uint16_t>(kind << 8 | op));
    int slot = 0;
    for (int child : children) {
        int distance = child - position;
        if (distance > 0xFFFF)
            return Fail("Code Buffer overflow");
        Write16(node + 2 + 2 * slot++, static_cast<uint16_t>(distance));
    }
    context.codeFree = position;
    ++nodesWritten;
    return position;
}

} // namespace

// The header and constants go directly below the last node, so that node, the root of the last
// statement, starts at block + 8 + 8 * constantCount; with two constants that is 24 bytes in.
// codeUsed stays 0 when compilation fails.
bool CompileFormula(ExContext& context) {
    if (context.code == nullptr || context.codeSize <= 0 || context.source == nullptr)
        return false;
    context.codeFree = context.codeSize;
    context.codeUsed = 0;
    context.constantCount = 0;
    context.namesUsed = 0;
    context.rootCount = 0;

    Parser parser(context);
    if (!parser.Run() || parser.NodesWritten() == 0)
        return false;
    long header = HeaderSize + 8L * context.constantCount;
    if (static_cast<long>(context.codeFree) - context.namesUsed < header) {
        ReportError(context, "Code Buffer overflow");
        return false;
    }
    context.codeFree -= static_cast<int>(header);
    uint8_t* block = context.code + context.codeFree;
    block[0] = TreeBlockMark;
    block[1] = static_cast<uint8_t>(context.constantCount + 1);
    for (int i = 2; i < HeaderSize; ++i)
        block[i] = 0;
    for (int i = 0; i < context.constantCount; ++i)
        WriteDouble(block + HeaderSize + 8 * i, context.constants[i]);
    context.codeUsed = context.codeSize - context.codeFree;
    return true;
}

} // namespace qor::expr

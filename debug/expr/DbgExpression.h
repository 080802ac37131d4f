// The tree of a debugger expression ("s.m[3]->n", "(WORD*)0x100", "'52:counter"). Nodes live
// in the node pool of the place that parsed them (watch item, memory view, hover tip) and are
// never freed one by one, so every node type is trivially destructible: it holds only numbers,
// pointers to other nodes, type nodes of the debug information and texts interned in the pool.
#pragma once
#include "debug/info/DebugTypes.h"

#include <cstdint>

namespace qor {

class DbgExpression {
public:
    enum class NodeKind : uint8_t {
        Add,
        Sub,
        Mul,
        Div,
        Mod,
        ArithOr,
        ArithExor,
        ArithAnd,
        Shl,
        Shr, // binary
        Deref,
        Neg,
        ArithNot, // prefix
        Type,
        StructMember,
        PtrMember,
        Array,
        Symbol,
        Integer,
        Address,
        KyvReg,
        IRam,
        Port,
        WyxAddress,
        WyxSymbol,
    };

    struct ExBinary;
    struct ExUnary;
    struct ExAdd;
    struct ExSub;
    struct ExMul;
    struct ExDiv;
    struct ExMod;
    struct ExArithOr;
    struct ExArithExor;
    struct ExArithAnd;
    struct ExShl;
    struct ExShr;
    struct ExDeref;
    struct ExNeg;
    struct ExArithNot;
    struct ExType;
    struct ExMember;
    struct ExStructMember;
    struct ExPtrMember;
    struct ExArray;
    struct ExSymbol;
    struct ExInteger;
    struct ExAddress;
    struct ExKyvReg;
    struct ExIRam;
    struct ExPort;
    struct ExWyxAddress;
    struct ExWyxSymbol;

    // What evaluation asks of the debugger (DbgExpressionContext.h).
    class Context;

    NodeKind Kind() const { return kind_; }
    bool IsBinary() const { return kind_ <= NodeKind::Shr; }
    bool IsPrefix() const { return kind_ >= NodeKind::Deref && kind_ <= NodeKind::ArithNot; }

    // The type of the node's value, set when the tree is typed against the debug information.
    dbginfo::BaseType* resultType = nullptr;

protected:
    explicit DbgExpression(NodeKind kind) : kind_(kind) {}

private:
    NodeKind kind_;
};

struct DbgExpression::ExBinary : DbgExpression {
    ExBinary(NodeKind kind, DbgExpression* l, DbgExpression* r) : DbgExpression(kind), left(l), right(r) {}
    DbgExpression* left;
    DbgExpression* right;
};

struct DbgExpression::ExUnary : DbgExpression {
    ExUnary(NodeKind kind, DbgExpression* o) : DbgExpression(kind), operand(o) {}
    DbgExpression* operand;
};

#define QOR_DBG_BINARY_NODE(Name)                                                                                      \
    struct DbgExpression::Ex##Name : DbgExpression::ExBinary {                                                         \
        Ex##Name(DbgExpression* l, DbgExpression* r) : ExBinary(NodeKind::Name, l, r) {}                               \
    };
QOR_DBG_BINARY_NODE(Add)
QOR_DBG_BINARY_NODE(Sub)
QOR_DBG_BINARY_NODE(Mul)
QOR_DBG_BINARY_NODE(Div)
QOR_DBG_BINARY_NODE(Mod)
QOR_DBG_BINARY_NODE(ArithOr)
QOR_DBG_BINARY_NODE(ArithExor)
QOR_DBG_BINARY_NODE(ArithAnd)
QOR_DBG_BINARY_NODE(Shl)
QOR_DBG_BINARY_NODE(Shr)
QOR_DBG_BINARY_NODE(Array)
#undef QOR_DBG_BINARY_NODE

#define QOR_DBG_PREFIX_NODE(Name)                                                                                      \
    struct DbgExpression::Ex##Name : DbgExpression::ExUnary {                                                          \
        explicit Ex##Name(DbgExpression* o) : ExUnary(NodeKind::Name, o) {}                                            \
    };
QOR_DBG_PREFIX_NODE(Deref)
QOR_DBG_PREFIX_NODE(Neg)
QOR_DBG_PREFIX_NODE(ArithNot)
#undef QOR_DBG_PREFIX_NODE

// A cast: the operand read as the type.
struct DbgExpression::ExType : DbgExpression::ExUnary {
    ExType(dbginfo::BaseType* t, DbgExpression* o) : ExUnary(NodeKind::Type, o), type(t) {}
    dbginfo::BaseType* type;
    uint32_t elementCount = 1;
};

struct DbgExpression::ExMember : DbgExpression::ExUnary {
    ExMember(NodeKind kind, DbgExpression* o, const char* m) : ExUnary(kind, o), member(m) {}
    const char* member;
    // Members named "..._LE" or "..._Far" may swap the words of a 32-bit value.
    bool wordOrder = true;
};
struct DbgExpression::ExStructMember : DbgExpression::ExMember {
    ExStructMember(DbgExpression* o, const char* m) : ExMember(NodeKind::StructMember, o, m) {}
};
struct DbgExpression::ExPtrMember : DbgExpression::ExMember {
    ExPtrMember(DbgExpression* o, const char* m) : ExMember(NodeKind::PtrMember, o, m) {}
};

struct DbgExpression::ExSymbol : DbgExpression {
    explicit ExSymbol(const char* n) : DbgExpression(NodeKind::Symbol), name(n) {}
    const char* name; // "name" or "static@function"
};

struct DbgExpression::ExInteger : DbgExpression {
    explicit ExInteger(uint32_t v) : DbgExpression(NodeKind::Integer), value(v) {}
    uint32_t value;
};

// (high part << 16) | low part.
struct DbgExpression::ExAddress : DbgExpression {
    explicit ExAddress(uint32_t a) : DbgExpression(NodeKind::Address), address(a) {}
    uint32_t address;
};

// Register code: the low byte selects the register, bit 8 asks for a 32-bit value.
struct DbgExpression::ExKyvReg : DbgExpression {
    explicit ExKyvReg(uint32_t c) : DbgExpression(NodeKind::KyvReg), code(c) {}
    uint32_t code;
};

struct DbgExpression::ExIRam : DbgExpression {
    explicit ExIRam(uint32_t a) : DbgExpression(NodeKind::IRam), address(a) {}
    uint32_t address;
};

struct DbgExpression::ExPort : DbgExpression {
    explicit ExPort(uint32_t n) : DbgExpression(NodeKind::Port), port(n) {}
    uint32_t port;
};

// Core: the Wyx core number 48..63.
struct DbgExpression::ExWyxAddress : DbgExpression {
    ExWyxAddress(uint32_t c, uint32_t a) : DbgExpression(NodeKind::WyxAddress), core(c), address(a) {}
    uint32_t core;
    uint32_t address;
};

struct DbgExpression::ExWyxSymbol : DbgExpression {
    ExWyxSymbol(uint32_t c, const char* n) : DbgExpression(NodeKind::WyxSymbol), core(c), name(n) {}
    uint32_t core;
    const char* name;
};

} // namespace qor

// The operations of every node class: its typing against the debug information and its
// evaluation into a location record. Arithmetic is on 32-bit signed values without undefined
// behaviour: wrap-around through unsigned values, shift counts cut to five bits, and the one
// overflowing division (the most negative value by -1) defined as wrapping.
#include "debug/expr/DbgExpressionEval.h"

#include "debug/expr/DbgExpressionContext.h"

#include <cstring>
#include <limits>

namespace qor {

using dbginfo::BaseType;
using dbginfo::Member;
using dbginfo::ScalarKind;
using dbginfo::TypeKind;
using E = DbgExpression;
using Kind = DbgExpression::NodeKind;
using Level = DbgExpression::Context;

namespace {

// These type tests accept null, so a missing type fails the test and ends in the caller's error
// message instead of a crash.
bool IsNearPointer(const BaseType* t) {
    return t != nullptr && t->Kind() == TypeKind::Pointer && !t->IsFar();
}
bool IsAnyPointer(const BaseType* t) {
    return IsNearPointer(t) || IsFarPointer(t);
}
bool IsKind(const BaseType* t, TypeKind kind) {
    return t != nullptr && t->Kind() == kind;
}
bool IsConst(const BaseType* t) {
    return IsKind(t, TypeKind::Const);
}

// Names must match exactly, including case. The structure must be a non-null StructUnion, which
// callers check first; the returned pointer refers into that type's own member list.
const Member* FindMember(const BaseType* structure, const char* name) {
    for (const Member& member : *structure->Members()) {
        if (std::strcmp(member.name, name) == 0)
            return &member;
    }
    return nullptr;
}

// Register codes of the expression language name entries of a 32-entry table of the register
// cache; 22 is no register.
constexpr uint32_t NoCacheRegister = 22;
// Codes do not map in order: 13 gives entry 18 and 24 gives entry 8. Codes from 32 up are caught
// before the table is indexed and count as no register.
uint32_t RegisterOfCode(uint32_t low) {
    static constexpr uint8_t table[32] = {0,  1,  2,  3,  4,  5,  6,  7,  12, 13, 14, 15, 20, 18, 16, 17,
                                          22, 22, 22, 22, 22, 22, 22, 22, 8,  22, 9,  22, 10, 22, 11, 22};
    return low < 32 ? table[low] : NoCacheRegister;
}

// (high register << 8) | low register; a 32-bit code below 24 takes the following register as
// its high word.
uint32_t RegisterPairOfCode(uint32_t code) {
    // Code 0x102 gives low 2 and high 3, so 0x0302. Code 0x002 lacks the wide bit and gives
    // 0x1602, where 0x16 is the 22 for no register. Code 0x118 has low byte 24, above the limit of
    // 23, and gives 0x1608.
    const uint32_t low = RegisterOfCode(code & 0xFF);
    const bool wide = (code & 0x100) != 0;
    const uint32_t high = wide && (code & 0xFF) <= 23 && low < NoCacheRegister ? low + 1 : NoCacheRegister;
    return (high << 8) | low;
}

// Decides the type of a bare address literal: 0x08310004 lies in page 0x0831 and is typed TByte,
// while an address in other pages is typed as a word.
bool IsWyxWordPage(uint32_t page) {
    return (page >= 0x0830 && page <= 0x083F) || page == 0x08E0 || (page >= 0x0E80 && page <= 0x0E8F);
}

// The core number forms the page and the address is cut to 16 bits so that it cannot spill into
// it. Core 50 (0x32) with address 0x12345 gives 0x08322345.
uint32_t WyxAddress(uint32_t core, uint32_t address) {
    return ((core | 0x800) << 16) | (address & 0xFFFF);
}

// One object serves one walk over a tree, either typing or evaluation. The two passes share no
// state here: typing leaves its results in the nodes (resultType, wordOrder, elementCount), and
// evaluation reads them from there.
class Evaluator {
public:
    explicit Evaluator(E::Context& context) : context_(context) {}

    bool Type(E& node);
    bool Evaluate(E& node, TargetLocation& record);
    bool Fetch(E& node, TargetLocation& record, bool allowPointer);

private:
    // Counts the nesting of one walk; the first node past the limit ends it with an error.
    class Nesting {
    public:
        // Constructor and destructor keep depth_ balanced on every return path. Recursion must go
        // through Type or Evaluate, since calling TypeNode or EvaluateNode directly would skip the
        // count.
        explicit Nesting(Evaluator& evaluator) : evaluator_(evaluator) { ++evaluator_.depth_; }
        ~Nesting() { --evaluator_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool TooDeep() {
            if (evaluator_.depth_ <= MaxDbgExpressionDepth)
                return false;
            // Reported once per Evaluator. The false result then travels up through the callers
            // and ends the walk.
            if (!evaluator_.reportedDepth_)
                evaluator_.context_.Report(Level::Error, "Expression nested too deeply");
            evaluator_.reportedDepth_ = true;
            return true;
        }

    private:
        Evaluator& evaluator_;
    };

    bool TypeNode(E& node);
    bool EvaluateNode(E& node, TargetLocation& record);
    bool TypeMember(E::ExMember& node, const BaseType* structure);
    bool TypeSymbol(E::ExSymbol& node);
    bool EvaluateSymbol(E::ExSymbol& node, TargetLocation& record);
    bool EvaluateCast(E::ExType& node, TargetLocation& record);
    bool EvaluateArray(E::ExBinary& node, TargetLocation& record);
    bool EvaluatePointerValue(E& node, TargetLocation& record);
    bool EvaluateNumeric(E::ExBinary& node, TargetLocation& record);
    bool EvaluatePointerArithmetic(E::ExBinary& node, TargetLocation& record);

    DebugInfo& Info() { return context_.Info(); }
    // Stands in where nothing declares a type: ports, internal RAM, single registers and addresses
    // outside the pages of IsWyxWordPage.
    BaseType* Word() { return Info().GetScalar(ScalarKind::Short, true); }

    E::Context& context_;
    int depth_ = 0;
    bool reportedDepth_ = false;
};

bool Evaluator::Type(E& node) {
    Nesting nesting(*this);
    return !nesting.TooDeep() && TypeNode(node);
}

// On success the record is a location or a literal, not necessarily a value; Fetch is the step
// that reads it. On failure the record may be partly overwritten and must not be used.
bool Evaluator::Evaluate(E& node, TargetLocation& record) {
    Nesting nesting(*this);
    if (nesting.TooDeep() || !EvaluateNode(node, record))
        return false;
    return true;
}

// Evaluates the node and turns its location into a value held in record.address. allowPointer is
// true where a pointer makes sense, and false for indexes, right operands and plain arithmetic.
bool Evaluator::Fetch(E& node, TargetLocation& record, bool allowPointer) {
    if (!Evaluate(node, record))
        return false;
    // A literal is its own value.
    if (record.kind == LocationKind::Literal)
        return true;
    const BaseType* type = dbginfo::SkipConstTypes(record.type);
    // A structure has no single value, so it stays a location here. Pointer arithmetic works on
    // its address, while EvaluatePointerValue turns it down afterwards.
    if (allowPointer && IsKind(type, TypeKind::StructUnion))
        return true;
    if (IsKind(type, TypeKind::Scalar) || (allowPointer && IsAnyPointer(type)))
        return context_.FetchValue(record);
    context_.Report(Level::Error, "No Scalar Expression");
    return false;
}

bool Evaluator::TypeMember(E::ExMember& node, const BaseType* structure) {
    // Both forms of member access end here with const already removed: the operand's type for a
    // dot, the pointed-to type for an arrow.
    if (!IsKind(structure, TypeKind::StructUnion)) {
        context_.ReportFormatted(Level::Error, "Not a structure left of %s", node.member);
        return false;
    }
    const Member* member = FindMember(structure, node.member);
    if (member == nullptr) {
        context_.ReportFormatted(Level::Error, "Field %s not a member of %s", node.member, structure->TagName());
        return false;
    }
    node.resultType = member->type;
    // Evaluation copies this into the record's highWordFirst. It is false for members stored low
    // word first and for far pointers, whatever the member's own flag says.
    node.wordOrder = !member->lowWordFirst && !IsFarPointer(dbginfo::SkipConstTypes(member->type));
    return true;
}

bool Evaluator::TypeSymbol(E::ExSymbol& node) {
    DebugInfo::SymbolLookupResult symbol;
    if (!context_.ResolveSymbol(symbol, node.name)) {
        context_.ReportFormatted(Level::Error, "Symbol %s not found", node.name);
        return false;
    }
    // Below Error, so the context does not add it to the caller's error list.
    context_.ReportFormatted(Level::Informational, "Resolved %s", node.name);
    node.resultType = symbol.type;
    return true;
}

bool Evaluator::TypeNode(E& node) {
    switch (node.Kind()) {
    case Kind::Integer:
        // The type does not depend on the number's size; evaluation keeps all 32 bits, so 0x12345
        // is not cut to a short.
        node.resultType = Info().GetConstOf(Info().GetScalar(ScalarKind::Short, false));
        return true;
    case Kind::Address: {
        const uint32_t page = static_cast<E::ExAddress&>(node).address >> 16;
        node.resultType = IsWyxWordPage(page) ? Info().GetScalar(ScalarKind::TByte, true) : Word();
        return true;
    }
    case Kind::Port:
    case Kind::IRam:
        node.resultType = Word();
        return true;
    case Kind::WyxAddress:
        node.resultType = Info().GetScalar(ScalarKind::TByte, true);
        return true;
    case Kind::WyxSymbol: {
        auto& symbol = static_cast<E::ExWyxSymbol&>(node);
        uint32_t value = 0;
        // Only the type is wanted here. The value is dropped and looked up again during
        // evaluation.
        node.resultType = context_.LookupWyxSymbol(symbol.core, value, symbol.name);
        return node.resultType != nullptr;
    }
    case Kind::KyvReg:
        // Bit 0x100 marks a 32-bit register code; evaluation tests the same bit to choose a
        // register pair.
        node.resultType =
            (static_cast<E::ExKyvReg&>(node).code & 0x100) != 0 ? Info().GetScalar(ScalarKind::Long, true) : Word();
        return true;
    case Kind::Symbol:
        return TypeSymbol(static_cast<E::ExSymbol&>(node));
    case Kind::Type: {
        auto& cast = static_cast<E::ExType&>(node);
        if (!Type(*cast.operand))
            return false;
        const BaseType* pointer = dbginfo::SkipConstTypes(cast.type);
        if (!IsAnyPointer(pointer)) {
            context_.Report(Level::Error, "Pointer typecast expected");
            return false;
        }
        // The node takes the pointed-to type, not the pointer type, because a cast stands for the
        // object at the address. EvaluateCast builds the matching location.
        node.resultType = pointer->Base();
        // Counts how many elements of the new type cover the operand, rounding up: six bytes seen
        // as four-byte elements give (6 + 3) / 4 = 2. If the operand is itself a cast, its size is
        // multiplied by its own count. A size of zero on either side gives 1, which also avoids
        // dividing by zero.
        const int64_t count = DbgElementCount(*cast.operand);
        const int64_t operandBytes = int64_t{DbgNodeSize(*cast.operand)} * (count > 0 ? count : 1);
        const int64_t elementBytes = dbginfo::SizeOfType(node.resultType);
        cast.elementCount = operandBytes < 1 || elementBytes < 1
                                ? 1
                                : static_cast<uint32_t>((operandBytes + elementBytes - 1) / elementBytes);
        return true;
    }
    case Kind::Deref: {
        auto& deref = static_cast<E::ExUnary&>(node);
        if (!Type(*deref.operand))
            return false;
        const BaseType* pointer = dbginfo::SkipConstTypes(deref.operand->resultType);
        // Dereferencing takes near pointers only; the arrow and the index accept far ones as well.
        if (!IsNearPointer(pointer)) {
            context_.Report(Level::Error, "Not a Pointer expression");
            return false;
        }
        node.resultType = pointer->Base();
        return true;
    }
    case Kind::StructMember: {
        auto& member = static_cast<E::ExMember&>(node);
        return Type(*member.operand) && TypeMember(member, dbginfo::SkipConstTypes(member.operand->resultType));
    }
    case Kind::PtrMember: {
        auto& member = static_cast<E::ExMember&>(node);
        if (!Type(*member.operand))
            return false;
        // Const is removed twice, once from the pointer itself and once from what it points to, so
        // a constant pointer to a constant structure is accepted.
        const BaseType* pointer = dbginfo::SkipConstTypes(member.operand->resultType);
        if (!IsAnyPointer(pointer)) {
            context_.ReportFormatted(Level::Error, "Left side of %s not a pointer", member.member);
            return false;
        }
        return TypeMember(member, dbginfo::SkipConstTypes(pointer->Base()));
    }
    case Kind::Array: {
        auto& array = static_cast<E::ExBinary&>(node);
        if (!Type(*array.left) || !Type(*array.right))
            return false;
        const BaseType* left = dbginfo::SkipConstTypes(array.left->resultType);
        if (!IsAnyPointer(left) && !IsKind(left, TypeKind::Array)) {
            context_.Report(Level::Error, "Not an array expression");
            return false;
        }
        if (!IsKind(dbginfo::SkipConstTypes(array.right->resultType), TypeKind::Scalar)) {
            context_.Report(Level::Error, "Index is not a scalar value");
            return false;
        }
        // Base gives the element type for an array and the pointed-to type for a pointer, so both
        // forms of indexing share this line.
        node.resultType = left->Base();
        return true;
    }
    case Kind::Neg:
    case Kind::ArithNot: {
        auto& unary = static_cast<E::ExUnary&>(node);
        if (!Type(*unary.operand))
            return false;
        // The operand's kind is not checked while typing; Fetch rejects a non-scalar when the node
        // is evaluated.
        node.resultType = unary.operand->resultType;
        return true;
    }
    default: {
        // The binary operators.
        auto& binary = static_cast<E::ExBinary&>(node);
        if (!Type(*binary.left) || !Type(*binary.right))
            return false;
        // The left operand alone decides the type, with no promotion to the wider side. Evaluation
        // also goes by the left type when it chooses between plain and scaled addition.
        node.resultType = binary.left->resultType;
        return true;
    }
    }
}

bool Evaluator::EvaluateSymbol(E::ExSymbol& node, TargetLocation& record) {
    DebugInfo::SymbolLookupResult symbol;
    // Looked up again rather than kept from typing, since the node stores only the type.
    if (!context_.ResolveSymbol(symbol, node.name)) {
        context_.ReportFormatted(Level::Error, "Symbol %s not found", node.name);
        return false;
    }
    const auto value = static_cast<uint32_t>(symbol.value);
    using SymbolKind = DebugInfo::SymbolKind;
    switch (symbol.kind) {
    case SymbolKind::Memory:
        // Const is tested first and wins whatever the value. Otherwise 0x1234 is an offset in the
        // data page and 0x21234 a full address. Only the outermost type counts: a plain pointer to
        // const data is not const itself.
        record.Set(IsConst(symbol.type) ? LocationKind::ConstantZero
                   : value < 0xFFFF     ? LocationKind::DataPage
                                        : LocationKind::FullAddress,
                   value);
        break;
    case SymbolKind::InternalRam:
        record.Set(LocationKind::InternalRam, value);
        break;
    case SymbolKind::Constant:
        // A constant is its own value, so Fetch returns it without reading the target.
        record.Set(LocationKind::Literal, value);
        break;
    case SymbolKind::Local:
        record.Set(LocationKind::FrameLocal, value);
        break;
    case SymbolKind::WyxLocal:
        // WyxBase is used as the page as it stands, and value is cut to 16 bits so that it cannot
        // change it. With no base set, the symbol falls through to the unsupported message.
        if (context_.WyxBase() != 0) {
            record.Set(LocationKind::WyxMemory, (context_.WyxBase() << 16) | (value & 0xFFFF));
            break;
        }
        [[fallthrough]];
    default:
        context_.ReportFormatted(Level::Error, "Unsupported %s", node.name);
        return false;
    }
    // The type comes from the typing pass, which must have run before.
    record.type = node.resultType;
    return true;
}

// A literal becomes the address of the object, a register's value becomes an address; other
// locations only take the new type.
bool Evaluator::EvaluateCast(E::ExType& node, TargetLocation& record) {
    if (!Evaluate(*node.operand, record))
        return false;
    const bool toConst = IsConst(node.resultType);
    switch (record.kind) {
    case LocationKind::Literal:
        // The literal has to become a memory location, or Fetch would return the address itself as
        // the object's value. Casting 0x100 gives address 0x100 in the data page, or under
        // ConstantZero when the target type is const.
        record.Set(toConst ? LocationKind::ConstantZero : LocationKind::DataPage, record.address);
        break;
    case LocationKind::CoreRegister:
        // The record holds a register number until this read replaces it with the register's
        // contents, so the fetch must come before the contents are used as an address. It also
        // needs the register's own type, which is why the new type is set last.
        if (!context_.FetchValue(record))
            return false;
        record.Set(toConst ? LocationKind::ConstantPage : LocationKind::DataPage, record.address);
        break;
    case LocationKind::CoreRegisterPair:
        if (!context_.FetchValue(record))
            return false;
        // A pair supplies 32 bits, enough for the page as well, so const plays no part in choosing
        // the location.
        record.Set(LocationKind::FullAddress, record.address);
        break;
    default:
        break;
    }
    record.type = node.resultType;
    return true;
}

// The location a pointer operand points to: its value as an address in the constant or data
// page for a near pointer, as a full address (page in the high half) for a far one.
bool Evaluator::EvaluatePointerValue(E& node, TargetLocation& record) {
    if (!Fetch(node, record, true))
        return false;
    const BaseType* pointer = dbginfo::SkipConstTypes(node.resultType);
    // Still needed after Fetch, which lets literals and structures through without asking for a
    // pointer type.
    if (!IsAnyPointer(pointer)) {
        context_.Report(Level::Error, "Not a Pointer expression");
        return false;
    }
    // The value 0x1234 of a near pointer becomes an offset in a page, chosen by whether the target
    // is const. The caller must set record.type, which still describes the pointer side here.
    if (IsFarPointer(pointer))
        record.Set(LocationKind::FullAddress, record.address);
    else
        record.Set(IsConst(pointer->Base()) ? LocationKind::ConstantPage : LocationKind::DataPage, record.address);
    return true;
}

// Elements of two bytes and more step by their size in words. Characters lie two to a word:
// element i is the low or high byte of word i / 2, in the order strings are read.
bool Evaluator::EvaluateArray(E::ExBinary& node, TargetLocation& record) {
    // An array is its own location and is not read; a pointer has to be fetched first, and its
    // value is where the elements start.
    const BaseType* left = dbginfo::SkipConstTypes(node.left->resultType);
    const bool located =
        IsKind(left, TypeKind::Array) ? Evaluate(*node.left, record) : EvaluatePointerValue(*node.left, record);
    TargetLocation index;
    if (!located || !Fetch(*node.right, index, false))
        return false;
    // The index is signed, so negative indexes step backwards.
    const auto i = static_cast<int32_t>(index.address);
    const uint32_t elementBytes = dbginfo::SizeOfType(node.resultType);
    if (elementBytes == 1) {
        // Index 5 selects the high byte of word 2. Index -1 gives word -1 and the high byte, the
        // character just before the start, since the shift rounds down.
        record.address += static_cast<uint32_t>(i >> 1);
        record.lane = (i & 1) != 0 ? TargetLocation::ByteLane::High : TargetLocation::ByteLane::Low;
    } else {
        // Index 3 on four-byte elements moves 3 * 2 = 6 words. A negative index wraps in unsigned
        // arithmetic and comes out as a step back.
        record.address += static_cast<uint32_t>(i) * (elementBytes / 2);
    }
    record.type = node.resultType;
    // The record may still carry the word order of the member that was indexed; far pointers are
    // read low word first, as in TypeMember.
    if (IsFarPointer(dbginfo::SkipConstTypes(node.resultType)))
        record.highWordFirst = false;
    return true;
}

bool Evaluator::EvaluateNumeric(E::ExBinary& node, TargetLocation& record) {
    TargetLocation right;
    if (!Fetch(*node.left, record, false) || !Fetch(*node.right, right, false))
        return false;
    // Signed copies serve division and the right shift, unsigned ones the operators where wrapping
    // must be well defined.
    const auto l = static_cast<int32_t>(record.address);
    const auto r = static_cast<int32_t>(right.address);
    const auto ul = static_cast<uint32_t>(l);
    const auto ur = static_cast<uint32_t>(r);
    uint32_t result = 0;
    switch (node.Kind()) {
    case Kind::Mul:
        result = ul * ur;
        break;
    case Kind::Div:
    case Kind::Mod:
        // Tested before dividing, because a zero divisor from the target would otherwise be
        // undefined behaviour in the debugger itself.
        if (r == 0) {
            context_.Report(Level::Error, node.Kind() == Kind::Div ? "Division by zero" : "Modulo by zero");
            return false;
        }
        // The quotient 2147483648 does not fit in 32 signed bits. Division returns the left value
        // unchanged (0x80000000) and modulo returns 0. Other quotients round toward zero: -7 / 2
        // is -3, and -7 % 2 is -1.
        if (l == std::numeric_limits<int32_t>::min() && r == -1)
            result = node.Kind() == Kind::Div ? ul : 0;
        else
            result = static_cast<uint32_t>(node.Kind() == Kind::Div ? l / r : l % r);
        break;
    case Kind::ArithAnd:
        result = ul & ur;
        break;
    case Kind::ArithOr:
        result = ul | ur;
        break;
    case Kind::ArithExor:
        result = ul ^ ur;
        break;
    case Kind::Shl:
        // Only the low five bits count: shifting by 33 shifts by 1, and by -1 shifts by 31.
        result = ul << (ur & 31);
        break;
    case Kind::Shr:
        // Shifts the signed value so that the sign is kept: -8 >> 1 gives -4.
        result = static_cast<uint32_t>(l >> (ur & 31));
        break;
    default:
        return false;
    }
    record.Set(LocationKind::Literal, result);
    record.type = node.resultType;
    return true;
}

// A scalar adds the right value as it is; a pointer moves by one word per unit (two for a far
// pointer), whatever it points to.
bool Evaluator::EvaluatePointerArithmetic(E::ExBinary& node, TargetLocation& record) {
    TargetLocation right;
    // Only the left side may be a pointer. For a pointer variable p, p + 1 works, while 1 + p ends
    // with "No Scalar Expression".
    if (!Fetch(*node.left, record, true) || !Fetch(*node.right, right, false))
        return false;
    const BaseType* left = node.left->resultType;
    uint32_t delta = right.address;
    // Const is removed for this test because integer literals are typed const; otherwise 1 + 2
    // would be scaled like a pointer.
    const bool scalar = IsKind(dbginfo::SkipConstTypes(left), TypeKind::Scalar);
    if (!scalar)
        delta *= dbginfo::SizeOfType(left) / 2;
    const uint32_t value = node.Kind() == Kind::Add ? record.address + delta : record.address - delta;
    // A scalar result is a value. In the other case the kind is kept: a fetched pointer is a
    // literal already, while a structure stays a location, and a six-byte one moves 3 words per
    // unit.
    if (scalar)
        record.Set(LocationKind::Literal, value);
    else
        record.address = value;
    record.type = node.resultType;
    return true;
}

// Cases that break share the type assignment at the end; those that return directly leave the type
// to the function they call.
bool Evaluator::EvaluateNode(E& node, TargetLocation& record) {
    switch (node.Kind()) {
    case Kind::Integer:
        record.Set(LocationKind::Literal, static_cast<E::ExInteger&>(node).value);
        break;
    case Kind::Address:
        record.Set(LocationKind::FullAddress, static_cast<E::ExAddress&>(node).address);
        break;
    case Kind::Port:
        record.Set(LocationKind::IoRegister, static_cast<E::ExPort&>(node).port);
        break;
    case Kind::IRam:
        record.Set(LocationKind::InternalRam, static_cast<E::ExIRam&>(node).address);
        break;
    case Kind::WyxAddress: {
        auto& wyx = static_cast<E::ExWyxAddress&>(node);
        record.Set(LocationKind::WyxMemory, WyxAddress(wyx.core, wyx.address));
        break;
    }
    case Kind::WyxSymbol: {
        auto& wyx = static_cast<E::ExWyxSymbol&>(node);
        uint32_t value = 0;
        if (context_.LookupWyxSymbol(wyx.core, value, wyx.name) == nullptr)
            return false;
        record.Set(LocationKind::WyxMemory, WyxAddress(wyx.core, value));
        break;
    }
    case Kind::KyvReg: {
        const uint32_t code = static_cast<E::ExKyvReg&>(node).code;
        // The address field holds register numbers here, not memory: low register in the low byte,
        // high register above it.
        record.Set((code & 0x100) != 0 ? LocationKind::CoreRegisterPair : LocationKind::CoreRegister,
                   RegisterPairOfCode(code));
        break;
    }
    case Kind::Symbol:
        return EvaluateSymbol(static_cast<E::ExSymbol&>(node), record);
    case Kind::Type:
        return EvaluateCast(static_cast<E::ExType&>(node), record);
    case Kind::Deref:
        if (!EvaluatePointerValue(*static_cast<E::ExUnary&>(node).operand, record))
            return false;
        break;
    case Kind::StructMember:
    case Kind::PtrMember: {
        auto& member = static_cast<E::ExMember&>(node);
        const bool located = node.Kind() == Kind::StructMember ? Evaluate(*member.operand, record)
                                                               : EvaluatePointerValue(*member.operand, record);
        if (!located)
            return false;
        const BaseType* structure = dbginfo::SkipConstTypes(member.operand->resultType);
        // An arrow's operand is typed as the pointer, so one more step leads to the structure,
        // matching what typing did.
        if (node.Kind() == Kind::PtrMember && structure != nullptr)
            structure = dbginfo::SkipConstTypes(structure->Base());
        // Typing found the member; a tree evaluated untyped has none to find.
        const Member* found = IsKind(structure, TypeKind::StructUnion) ? FindMember(structure, member.member) : nullptr;
        if (found == nullptr) {
            context_.ReportFormatted(Level::Error, "Not a structure left of %s", member.member);
            return false;
        }
        // Offsets add up along a chain: in a.b.c, offsets 2 and 1 place c at a's address plus 3.
        record.address += found->offset;
        record.highWordFirst = member.wordOrder;
        break;
    }
    case Kind::Array:
        return EvaluateArray(static_cast<E::ExBinary&>(node), record);
    case Kind::Neg:
    case Kind::ArithNot:
        if (!Fetch(*static_cast<E::ExUnary&>(node).operand, record, false))
            return false;
        // Unsigned arithmetic keeps negation defined for every value: 1 becomes 0xFFFFFFFF, and
        // 0x80000000 stays as it is.
        record.Set(LocationKind::Literal, node.Kind() == Kind::Neg ? 0u - record.address : ~record.address);
        break;
    case Kind::Add:
    case Kind::Sub:
        return EvaluatePointerArithmetic(static_cast<E::ExBinary&>(node), record);
    default:
        return EvaluateNumeric(static_cast<E::ExBinary&>(node), record);
    }
    record.type = node.resultType;
    return true;
}

} // namespace

// Must succeed before EvaluateDbgExpression runs on the same tree, because evaluation takes types
// and word order from the nodes.
bool TypeDbgExpression(DbgExpression& root, DbgExpression::Context& context) {
    return Evaluator(context).Type(root);
}

// The result may still be a location, so a caller that needs the number has to fetch it through
// the context.
bool EvaluateDbgExpression(DbgExpression& root, DbgExpression::Context& context, TargetLocation& record) {
    return Evaluator(context).Evaluate(root, record);
}

// Only cast nodes carry a count; -1 tells the caller that there is none, and typing treats it as
// one element.
int32_t DbgElementCount(const DbgExpression& node) {
    if (node.Kind() != DbgExpression::NodeKind::Type)
        return -1;
    return static_cast<int32_t>(static_cast<const DbgExpression::ExType&>(node).elementCount);
}

// A register counts as two bytes whatever its type. Other nodes give the size of resultType, so
// the tree must be typed first.
uint32_t DbgNodeSize(const DbgExpression& node) {
    if (node.Kind() == DbgExpression::NodeKind::KyvReg)
        return 2;
    return dbginfo::SizeOfType(node.resultType);
}

} // namespace qor

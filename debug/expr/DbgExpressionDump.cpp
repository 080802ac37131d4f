// Token and tree texts. Numbers are shown in hex with a 0x prefix, types as their C text.
#include "debug/expr/DbgExpressionDump.h"

#include "common/Numbers.h"

#include <cstdio>
#include <vector>

namespace qor {

namespace {

// Shared by the token and the tree texts, so that a number looks the same in both.
std::string Hex(uint32_t value) {
    return "0x" + HexToString(value);
}

std::string TypeText(const dbginfo::BaseType* type) {
    std::string text;
    dbginfo::FormatTypeName(text, type);
    return text;
}

// The kind's numeric value is the index, so the names must stand in the order of the NodeKind
// enumerators. A kind added to the enumeration needs its name at the same position, or later kinds
// print wrongly or read past the array.
const char* NodeName(DbgExpression::NodeKind kind) {
    static const char* const names[] = {
        "ExAdd",          "ExSub",       "ExMul",        "ExDiv",       "ExMod",     "ExArithOr",  "ExArithExor",
        "ExArithAnd",     "ExShl",       "ExShr",        "ExDeref",     "ExNeg",     "ExArithNot", "ExType",
        "ExStructMember", "ExPtrMember", "ExArray",      "ExSymbol",    "ExInteger", "ExAddress",  "ExKyvReg",
        "ExIRam",         "ExPort",      "ExWyxAddress", "ExWyxSymbol",
    };
    return names[static_cast<int>(kind)];
}

// What DumpDbgTree prints between a node's parentheses, in the order leading, operands, trailing.
// An empty text is left out together with its separator.
struct Shown {
    std::string leading; // fields before the operands
    std::vector<const DbgExpression*> operands;
    std::string trailing; // fields after the operands
};

// Looks at one node only and returns its operands unopened; DumpDbgTree does the descending, which
// keeps the recursion out of here.
Shown Describe(const DbgExpression* node) {
    using E = DbgExpression;
    using Kind = E::NodeKind;
    Shown shown;
    switch (node->Kind()) {
    case Kind::Type: {
        auto* cast = static_cast<const E::ExType*>(node);
        shown.leading = TypeText(cast->type);
        shown.operands = {cast->operand};
        break;
    }
    case Kind::StructMember:
    case Kind::PtrMember: {
        auto* member = static_cast<const E::ExMember*>(node);
        shown.operands = {member->operand};
        // The member name follows the operand, as in the source: s.x becomes
        // "ExStructMember(ExSymbol(s), x)".
        shown.trailing = member->member;
        break;
    }
    case Kind::Array: {
        auto* array = static_cast<const E::ExBinary*>(node);
        shown.operands = {array->left, array->right};
        break;
    }
    case Kind::Symbol:
        shown.leading = static_cast<const E::ExSymbol*>(node)->name;
        break;
    case Kind::Integer:
        shown.leading = Hex(static_cast<const E::ExInteger*>(node)->value);
        break;
    case Kind::Address:
        shown.leading = Hex(static_cast<const E::ExAddress*>(node)->address);
        break;
    case Kind::KyvReg:
        shown.leading = Hex(static_cast<const E::ExKyvReg*>(node)->code);
        break;
    case Kind::IRam:
        shown.leading = Hex(static_cast<const E::ExIRam*>(node)->address);
        break;
    case Kind::Port:
        shown.leading = Hex(static_cast<const E::ExPort*>(node)->port);
        break;
    case Kind::WyxAddress: {
        auto* wyx = static_cast<const E::ExWyxAddress*>(node);
        shown.leading = std::to_string(wyx->core) + ", " + Hex(wyx->address);
        break;
    }
    case Kind::WyxSymbol: {
        auto* wyx = static_cast<const E::ExWyxSymbol*>(node);
        shown.leading = std::to_string(wyx->core) + ", " + wyx->name;
        break;
    }
    // What remains are operators, and the cast relies on that: a node that is not binary is taken
    // for an ExUnary. A new leaf kind therefore needs a case of its own above.
    default:
        if (node->IsBinary()) {
            auto* binary = static_cast<const E::ExBinary*>(node);
            shown.operands = {binary->left, binary->right};
        } else {
            shown.operands = {static_cast<const E::ExUnary*>(node)->operand};
        }
        break;
    }
    return shown;
}

} // namespace

// Each case reads only those fields of value that go with its token, so the caller need not have
// filled in the others.
std::string FormatDbgToken(int token, const DbgTokenValue& value) {
    switch (token) {
    case DbgEnd:
        return "end";
    case DbgIdentifier:
        return std::string("identifier ") + value.text;
    case DbgTypeName:
        return "type " + TypeText(value.type);
    case DbgInteger:
        return "integer " + Hex(value.number);
    case DbgFloat: {
        char buffer[64];
        // %g keeps six significant digits: 1234567.0 prints as "float 1.23457e+06", which fits the
        // buffer easily.
        std::snprintf(buffer, sizeof buffer, "float %g", value.real);
        return buffer;
    }
    case DbgAddressLiteral:
        return "address " + Hex(value.number);
    case DbgIramPrefix:
        return "iram-prefix";
    case DbgPortPrefix:
        return "port-prefix";
    case DbgCoreSelector:
        return "core " + std::to_string(value.number);
    case DbgRegister:
        return "register " + Hex(value.number);
    case DbgDisplayFormat:
        return "format digits " + std::to_string(value.digits) + " kind " + std::to_string(value.formatKind);
    case DbgConst:
        return "const";
    case DbgFar:
        return "far";
    case DbgShiftLeft:
        return "'<<'";
    case DbgShiftRight:
        return "'>>'";
    case DbgArrow:
        return "'->'";
    case DbgNulCharacter:
        return "nul";
    default:
        // Single-character tokens are their own character code, so '+' prints as "'+'". Space,
        // control codes and values from 127 up are not shown as characters but as a hex number.
        if (token > ' ' && token < 127)
            return std::string("'") + static_cast<char>(token) + "'";
        return "char " + Hex(static_cast<uint32_t>(token));
    }
}

std::string DumpDbgTree(const DbgExpression* root) {
    if (root == nullptr)
        return "-";
    // Work items: a node to open, or a text to append.
    struct Item {
        // Null marks a text item. The root is tested for null before the loop, so Describe is
        // never given a null node.
        const DbgExpression* node;
        std::string text;
    };
    std::string out;
    std::vector<Item> work;
    work.push_back({root, {}});
    while (!work.empty()) {
        // The item is moved out before the pop destroys its slot, and the pushes below may
        // reallocate the vector.
        Item item = std::move(work.back());
        work.pop_back();
        if (item.node == nullptr) {
            out += item.text;
            continue;
        }
        Shown shown = Describe(item.node);
        out += NodeName(item.node->Kind());
        out += '(';
        out += shown.leading;
        // The stack returns the last item first, so the closing text is pushed first and the
        // operands from last to first. For a + b the stack then yields ExSymbol(a), ", ",
        // ExSymbol(b), ")".
        work.push_back({nullptr, (shown.trailing.empty() ? "" : ", " + shown.trailing) + ")"});
        for (size_t i = shown.operands.size(); i-- > 0;) {
            work.push_back({shown.operands[i], {}});
            // The separator is pushed after its operand and so comes out before it. The first
            // operand gets one only when leading text precedes it, as the type does in a cast.
            if (i > 0 || !shown.leading.empty())
                work.push_back({nullptr, ", "});
        }
    }
    return out;
}

} // namespace qor

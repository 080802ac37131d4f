// The byte layout shared by the compiler, the evaluators and the flattener: node kinds and
// operator numbers, the block header, the flat byte codes, and the operations themselves.
// Multi-byte fields are little-endian whatever the host.
#pragma once
#include <cstdint>
#include <cstring>

namespace qor::expr {

enum NodeKind : uint8_t {
    KindConstant = 0,
    KindVariable = 1,
    KindUnary = 2,
    KindBinary = 3,
    KindConditional = 4,
    KindAssignment = 5,
};

enum Operator : uint8_t {
    OpAdd = 5,
    OpSubtract = 6,
    OpMultiply = 7,
    OpDivide = 8,
    OpRemainder = 9,
    OpPower = 10,
    OpLess = 11,
    OpLessEqual = 12,
    OpGreaterEqual = 13,
    OpGreater = 14,
    OpNotEqual = 15,
    OpEqual = 16,
    OpLength = 17,
    OpNegate = 18,
    OpAbs = 19,
    OpSin = 20,
    OpArcSin = 21,
    OpSinh = 22,
    OpCos = 23,
    OpArcCos = 24,
    OpCosh = 25,
    OpTan = 26,
    OpArcTan = 27,
    OpTanh = 28,
    OpExp = 29,
    OpLog10 = 30,
    OpLn = 31,
    OpRound = 32,
    OpTrunc = 33,
    OpSqrt = 34,
    OpSquare = 35,
};

inline constexpr uint8_t FirstBinaryOp = OpAdd;
inline constexpr uint8_t LastBinaryOp = OpLength;
inline constexpr uint8_t FirstUnaryOp = OpNegate;
inline constexpr uint8_t LastUnaryOp = OpSquare;

// Block header: mark, constant count + 1, six zero bytes; the constants follow as doubles.
inline constexpr uint8_t TreeBlockMark = '&';
inline constexpr uint8_t FlatBlockMark = '$';
inline constexpr uint8_t NativeBlockMark = '%';
inline constexpr int HeaderSize = 8;
// The count byte holds count + 1, and node operands hold indexes in one byte.
inline constexpr int MaxConstants = 254;
inline constexpr int MaxVariables = 256;

// Flat byte codes besides the operators, which stand for themselves.
enum FlatCode : uint8_t {
    FlatEnd = 0,
    FlatPushConstant = 1,
    FlatPushVariable = 2,
    FlatStore = 3,
    FlatSelect = 4,
};
inline constexpr int FlatStackSize = 128;

inline uint16_t Read16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline void Write16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline double ReadDouble(const uint8_t* at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | at[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void WriteDouble(uint8_t* at, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        at[i] = static_cast<uint8_t>(bits);
}

// One node taken apart. The head is kind << 8 | op; children follow as distances upwards.
struct NodeView {
    uint8_t kind = 0;
    uint8_t op = 0;
    int childCount = 0;
    const uint8_t* child[3] = {};
};

// Bytes of a node of the kind (2 for the head plus 2 per child); 0 for an unknown kind.
inline int NodeSize(uint8_t kind) {
    static constexpr int sizes[] = {2, 2, 4, 6, 8, 4};
    return kind < 6 ? sizes[kind] : 0;
}

// Decodes a node whose bytes are known to be readable.
inline NodeView DecodeNode(const uint8_t* node) {
    NodeView view;
    uint16_t head = Read16(node);
    view.kind = static_cast<uint8_t>(head >> 8);
    view.op = static_cast<uint8_t>(head);
    view.childCount = NodeSize(view.kind) / 2 - 1;
    if (view.childCount < 0)
        view.childCount = 0;
    for (int i = 0; i < view.childCount; ++i)
        view.child[i] = node + Read16(node + 2 + 2 * i);
    return view;
}

double ApplyUnary(uint8_t op, double x);
double ApplyBinary(uint8_t op, double left, double right);

} // namespace qor::expr

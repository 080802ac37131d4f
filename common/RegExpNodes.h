// Reading and writing the nodes of a byte program: the pieces shared by the compiler, the
// search hints, the matcher and the dump. Not exported.
#pragma once
#include "common/RegExpProgram.h"
#include "common/TextHelpers.h"

#include <cstddef>
#include <cstdint>

namespace qor::rx {

inline unsigned readU16(const uint8_t* p) {
    return static_cast<unsigned>(p[0]) << 8 | p[1];
}

inline void writeU16(uint8_t* p, unsigned value) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

// Operand bytes after the node head; EXACTLY's depends on its length byte, so it needs the node.
// -1 for an opcode outside the table.
inline int operandLength(const uint8_t* node) {
    switch (node[0]) {
    case RX_END:
    case RX_BOL:
    case RX_EOL:
    case RX_ANY:
    case RX_BRANCH:
    case RX_BACK:
    case RX_NOTHING:
    case RX_STAR:
    case RX_PLUS:
    case RX_ALNUM:
    case RX_NALNUM:
    case RX_BOUND:
    case RX_NBOUND:
    case RX_SPACE:
    case RX_NSPACE:
    case RX_DIGIT:
    case RX_NDIGIT:
        return 0;
    case RX_ANYOF:
        return 32;
    case RX_CURLY:
        return 4;
    case RX_EXACTLY:
        return 1 + node[RegExpNodeHead] + 1;
    case RX_REF:
    case RX_OPEN:
    case RX_CLOSE:
        return 2;
    default:
        return -1;
    }
}

// The node after the one at offset at, or 0 when it has none (offset 0 is the magic byte, never
// a node). Offsets that leave the code also give 0.
inline size_t nextNode(const uint8_t* code, size_t size, size_t at) {
    if (at + RegExpNodeHead > size)
        return 0;
    unsigned offset = readU16(code + at + 1);
    if (offset == 0)
        return 0;
    if (code[at] == RX_BACK)
        return offset < at ? at - offset : 0;
    return at + offset < size ? at + offset : 0;
}

inline bool isWordByte(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool isSpaceByte(unsigned c) {
    return IsAsciiSpace(static_cast<char>(c));
}

inline bool isDigitByte(unsigned c) {
    return IsAsciiDigit(static_cast<char>(c));
}

// Whether a one-byte node (ANY, ANYOF, the class escapes) accepts byte c.
inline bool classAccepts(const uint8_t* node, unsigned c) {
    switch (node[0]) {
    case RX_ANY:
        return c != '\n';
    case RX_ANYOF:
        return !(node[RegExpNodeHead + (c >> 3)] & (1u << (c & 7)));
    case RX_ALNUM:
        return isWordByte(c);
    case RX_NALNUM:
        return !isWordByte(c);
    case RX_SPACE:
        return isSpaceByte(c);
    case RX_NSPACE:
        return !isSpaceByte(c);
    case RX_DIGIT:
        return isDigitByte(c);
    case RX_NDIGIT:
        return !isDigitByte(c);
    case RX_EXACTLY:
        return node[RegExpNodeHead + 1] == c;
    default:
        return false;
    }
}

const char* opName(uint8_t op);

} // namespace qor::rx

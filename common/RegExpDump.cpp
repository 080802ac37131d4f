// A readable listing of a compiled program, for debugging the compiler. Nothing prints it unless
// asked: RegExpProgram::Dump returns the text.
#include "common/RegExpNodes.h"
#include "common/RegExpProgram.h"

#include <string>

namespace qor {

namespace {

// Decimal text without std::to_string, whose template helpers would otherwise be emitted with
// default visibility and leak into the exported names.
std::string decimal(long value) {
    // 24 bytes hold the longest value a 64-bit unsigned long can produce, which is 20 digits; the
    // sign is never stored here.
    char digits[24];
    size_t n = 0;
    // The negation is done in unsigned arithmetic because negating the smallest long as a signed
    // value would overflow.
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // The body runs at least once, so zero gives "0" and not an empty text.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string out = value < 0 ? "-" : "";
    // Digits were stored lowest first, 305 as 5, 0, 3, so they are copied out backwards.
    while (n > 0)
        out += digits[--n];
    return out;
}

} // namespace

namespace rx {

const char* opName(uint8_t op) {
    // Indexed by opcode value, so the order of the names must follow the numbering of the opcodes.
    static const char* const names[] = {"END",     "BOL",     "EOL",   "ANY",    "ANYOF", "CURLY",  "BRANCH", "BACK",
                                        "EXACTLY", "NOTHING", "STAR",  "PLUS",   "ALNUM", "NALNUM", "BOUND",  "NBOUND",
                                        "SPACE",   "NSPACE",  "DIGIT", "NDIGIT", "REF",   "OPEN",   "CLOSE"};
    return op < sizeof names / sizeof names[0] ? names[op] : "CORRUPT";
}

} // namespace rx

std::string RegExpProgram::Dump() const {
    std::string out;
    const uint8_t* code = code_.data();
    const size_t size = code_.size();
    size_t at = 1;
    // Nodes are visited in storage order, not along their next links, so the listing includes
    // every alternative of a branch.
    while (at + RegExpNodeHead <= size) {
        const uint8_t op = code[at];
        const int operand = rx::operandLength(code + at);
        out += decimal(static_cast<long>(at));
        out += ':';
        out += rx::opName(op);
        size_t next = rx::nextNode(code, size, at);
        out += '(' + decimal(static_cast<long>(next)) + ')';
        // A node with an unusable or overlong operand still gets its offset, name and link
        // printed, but the listing stops before its operand is read.
        if (operand < 0 || at + RegExpNodeHead + static_cast<size_t>(operand) > size) {
            out += '\n';
            break;
        }
        if (op == RX_EXACTLY)
            out.append(reinterpret_cast<const char*>(code + at + 4), code[at + 3]);
        else if (op == RX_CURLY)
            out += " {" + decimal(rx::readU16(code + at + 3)) + ',' + decimal(rx::readU16(code + at + 5)) + '}';
        else if (op == RX_REF || op == RX_OPEN || op == RX_CLOSE)
            out += ' ' + decimal(rx::readU16(code + at + 3));
        out += '\n';
        at += RegExpNodeHead + static_cast<size_t>(operand);
        if (op == RX_END)
            break;
    }
    if (anchored_)
        out += "anchored ";
    if (start_.getLen() > 0)
        out += std::string("start `") + start_.getText() + "' ";
    // Only the opcode name is shown; the members of an ANYOF set are not listed.
    if (const uint8_t* cls = getClass())
        out += std::string("stclass `") + rx::opName(cls[0]) + "' ";
    if (anchoredPlus_)
        out += "plus ";
    // A back value of -1 means the literal lies at no fixed distance from the match start.
    if (must_.getLen() > 0)
        out += std::string("must have \"") + must_.getText() + "\" back " + decimal(back_) + ' ';
    out += '\n';
    return out;
}

} // namespace qor

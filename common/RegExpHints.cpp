// The search hints of a compiled program: the literal every match begins with (start text) or
// the byte class it begins with (start class), whether matches can only begin at line starts,
// and the longest literal every match contains (must text) with its distance from the match
// start. The matcher uses them only to skip hopeless start positions.
#include "common/RegExpCompiler.h"
#include "common/RegExpNodes.h"

#include <cstring>
#include <string>

namespace qor::rx {

namespace {

bool isVariableWidth(uint8_t op) {
    return op == RX_BRANCH || op == RX_BACK || op == RX_STAR || op == RX_PLUS || op == RX_CURLY || op == RX_REF;
}

bool isOneByte(uint8_t op) {
    switch (op) {
    case RX_ANY:
    case RX_ANYOF:
    case RX_ALNUM:
    case RX_NALNUM:
    case RX_SPACE:
    case RX_NSPACE:
    case RX_DIGIT:
    case RX_NDIGIT:
        return true;
    default:
        return false;
    }
}

bool isStartClass(uint8_t op) {
    return op != RX_ANY && (isOneByte(op) || op == RX_BOUND || op == RX_NBOUND);
}

// Hint texts are kept as C-string-like counted texts; a literal with a zero byte is cut there,
// which keeps the hint true (a prefix of a required literal is itself required).
std::string uptoZero(const std::string& text) {
    return text.substr(0, std::strlen(text.c_str()));
}

} // namespace

void setSearchHints(RegExpProgram& program, bool sawBackReference) {
    const uint8_t* code = program.getCode();
    const size_t size = program.getCodeSize();
    auto next = [&](size_t at) { return nextNode(code, size, at); };
    auto op = [&](size_t at) { return at < size ? code[at] : static_cast<uint8_t>(RX_END); };

    size_t scan = 1; // the top-level BRANCH
    if (op(scan) != RX_BRANCH || op(next(scan)) != RX_END)
        return; // more than one top-level alternative
    scan += RegExpNodeHead;

    size_t first = scan;
    bool sawPlus = false;
    for (size_t guard = 0; guard < size; ++guard) {
        const uint8_t o = op(first);
        if (o == RX_OPEN)
            first += RegExpNodeHead + 2;
        else if (o == RX_BRANCH && op(next(first)) != RX_BRANCH)
            first += RegExpNodeHead;
        else if (o == RX_PLUS) {
            sawPlus = true;
            first += RegExpNodeHead;
        } else if (o == RX_CURLY && first + 7 <= size && readU16(code + first + 3) > 0)
            first += RegExpNodeHead + 4;
        else
            break;
    }
    const uint8_t firstOp = op(first);
    if (firstOp == RX_EXACTLY) {
        std::string text(reinterpret_cast<const char*>(code + first + 4), code[first + 3]);
        text = uptoZero(text);
        program.setStart(text.c_str(), static_cast<int>(text.size()));
    } else if (isStartClass(firstOp)) {
        program.setClass(code + first);
    } else if (firstOp == RX_BOL || (firstOp == RX_STAR && op(first + RegExpNodeHead) == RX_ANY)) {
        program.setAnch(true);
    }
    program.setAnchPlus(sawPlus && !sawBackReference);

    // The must text: a walk over the top-level nodes with the running offset from the match
    // start (unknown after anything of variable width).
    std::string longest, current;
    long longestBack = -1, currentBack = -1;
    long offset = 0;
    bool fixed = true;
    bool adjacent = false;       // nothing of width between the current literal and this node
    size_t afterLiteral = first; // the node after the literal taken last
    auto endLiteral = [&] {
        if (current.size() > longest.size()) {
            longest = current;
            longestBack = currentBack;
        }
        current.clear();
        adjacent = false;
    };
    for (size_t guard = 0; scan && guard < size; ++guard) {
        uint8_t o = op(scan);
        if (o == RX_BRANCH) {
            if (op(next(scan)) == RX_BRANCH) {
                fixed = false;
                adjacent = false;
                for (size_t g = 0; scan && op(scan) == RX_BRANCH && g < size; ++g)
                    scan = next(scan);
            } else {
                scan += RegExpNodeHead;
            }
            if (!scan)
                break;
            o = op(scan);
        }
        if (o == RX_EXACTLY) {
            const size_t literal = scan;
            for (size_t g = 0; op(next(scan)) == RX_CLOSE && next(scan) && g < size; ++g)
                scan = next(scan);
            const size_t n = code[literal + 3];
            std::string text(reinterpret_cast<const char*>(code + literal + 4), n);
            if (!current.empty() && adjacent) {
                current += text;
                offset += static_cast<long>(n);
                afterLiteral = next(scan);
            } else if (current.empty() || n >= current.size() + (fixed ? 1 : 0)) {
                current = text;
                currentBack = fixed ? offset : -1;
                offset += static_cast<long>(n);
                afterLiteral = next(scan);
                adjacent = true;
            } else {
                offset += static_cast<long>(n);
            }
        } else if (isVariableWidth(o)) {
            fixed = false;
            endLiteral();
        } else if (isOneByte(o)) {
            ++offset;
            endLiteral();
        }
        scan = next(scan);
    }
    const bool endsAtEol = afterLiteral && op(afterLiteral) == RX_EOL;
    bool tail = false;
    if (current.size() + (endsAtEol ? 1 : 0) > longest.size()) {
        longest = current;
        longestBack = currentBack;
        tail = !current.empty();
    }
    longest = uptoZero(longest);
    if (longest.empty())
        return;
    const rxString& start = program.getStart();
    if (start.getLen() > 0 &&
        memmem(start.getText(), static_cast<size_t>(start.getLen()), longest.data(), longest.size()))
        return;
    program.setMust(longest.c_str(), static_cast<int>(longest.size()), endsAtEol, tail);
    program.setBack(static_cast<int32_t>(longestBack < 0 ? -1 : longestBack));
}

} // namespace qor::rx

// The pattern compiler: a recursive-descent parser run twice over the same text, first to size
// the byte program, then to emit it. Counted repetition of a group is done by rewriting the count
// in the compiler's own copy of the pattern and parsing the group again, so the copy is restored
// between the passes. Parsing a group rewrites the counts inside it too; every rewrite is logged
// and undone before the group is parsed again, so each copy is the group as written.
#include "common/RegExpCompiler.h"
#include "common/Numbers.h"
#include "common/RegExpNodes.h"
#include "common/TextHelpers.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace qor::rx {

namespace {

// Piece flags.
constexpr int HasWidth = 1; // never matches the empty string
constexpr int Simple = 2;   // one node that the repetition nodes can count
constexpr int SpStart = 4;  // starts with * or +
constexpr int NoCount = 8;  // simple, but not a byte class: counted by rewriting instead

constexpr size_t Fail = static_cast<size_t>(-1);
// Deep enough for any real pattern, shallow enough that the recursion never threatens the stack.
constexpr int MaxNesting = 256;
// The largest count the two-byte operands of RX_CURLY can hold.
constexpr unsigned MaxCount = 0xFFFF;

const char* const ErrTooBig = "regexp too big";
const char* const ErrNesting = "regexp nested too deep";
const char* const ErrCount = "regexp repeat count too big";

bool isOctal(uint8_t c) {
    return c >= '0' && c <= '7';
}

// One count rewritten in the pattern copy: where, and the digits it held.
struct Rewrite {
    size_t start;
    std::string digits;
};

// One parsed {n}, {n,} or {n,m}: the numbers and where their digits stand in the pattern copy, so
// that regpiece can overwrite them. Both {n} and {n,} leave m and mLen at 0; comma tells them
// apart.
struct Curly {
    size_t nStart = 0, nLen = 0, mStart = 0, mLen = 0, after = 0;
    unsigned n = 0, m = 0;
    bool comma = false;
};

// The parser and emitter behind both passes. reg splits a pattern at '|', regbranch strings pieces
// together, regpiece handles repetition and regatom reads one unit. Nodes are appended at pos_ and
// linked by relative offsets that tail fills in afterwards. With code_ null the emitters only move
// pos_, so parsing decisions must not depend on code_, or the two passes would arrive at different
// sizes.
class Compiler {
public:
    Compiler(const char* pattern, size_t length, bool fold)
        : original_(pattern, length), pattern_(original_), fold_(fold) {}

    // One pass: sizing when program is null, emitting into it otherwise.
    bool pass(RegExpProgram* program) {
        // Both passes must start from the same state. The first leaves lowered counts in pattern_,
        // and with those the second would emit fewer copies than were sized.
        pattern_ = original_;
        rewrites_.clear();
        code_ = program ? program->getWriteableCodePointer() : nullptr;
        capacity_ = program ? program->getCodeSize() : 0;
        parse_ = 0;
        npar_ = 1;
        depth_ = 0;
        pos_ = 0;
        sawBack_ = false;
        error_ = nullptr;
        // The magic byte takes position 0, so no node lies there and 0 can mean "no next node" in
        // tail and reg.
        emitByte(RegExpMagic);
        int flags = 0;
        if (reg(false, flags) == Fail && !error_)
            error_ = "internal urp in regexp";
        return !error_;
    }

    const char* error() const { return error_; }
    size_t size() const { return pos_; }
    int groups() const { return npar_ - 1; }
    bool sawBackReference() const { return sawBack_; }

private:
    // Keeps the first error only. Once error_ is set the emitters do nothing, and Fail travels up
    // through the parser.
    size_t fail(const char* text) {
        if (!error_)
            error_ = text;
        return Fail;
    }

    uint8_t at(size_t i) const { return static_cast<uint8_t>(pattern_[i]); }
    bool more() const { return parse_ < pattern_.size(); }

    void emitByte(uint8_t b) {
        if (error_)
            return;
        // The sizing pass enforces the limit, so a group with a huge count stops being copied as
        // soon as the program grows too big, before any memory is taken for it.
        if (!code_) {
            if (++pos_ > RegExpMaxCode)
                fail(ErrTooBig);
            return;
        }
        if (pos_ >= capacity_) {
            fail("internal disaster in regexp");
            return;
        }
        code_[pos_++] = b;
    }

    void emitU16(unsigned v) {
        emitByte(static_cast<uint8_t>(v >> 8));
        emitByte(static_cast<uint8_t>(v));
    }

    // A node is its op byte followed by a two-byte offset to the next node. The offset stays 0,
    // the end of a chain, until tail sets it.
    size_t emitNode(uint8_t op) {
        size_t node = pos_;
        emitByte(op);
        emitU16(0);
        return error_ ? Fail : node;
    }

    // Inserts a node of head plus extra operand bytes in front of the node at opnd.
    void insertNode(uint8_t op, size_t opnd, size_t extra, unsigned a = 0, unsigned b = 0) {
        const size_t grow = RegExpNodeHead + extra;
        if (error_)
            return;
        if (!code_) {
            pos_ += grow;
            if (pos_ > RegExpMaxCode)
                fail(ErrTooBig);
            return;
        }
        if (pos_ + grow > capacity_ || opnd > pos_) {
            fail("internal disaster in regexp");
            return;
        }
        // Offsets are relative, so the moved atom stays linked within itself. No node in front
        // points into it yet: regbranch links a piece to its predecessor only after regpiece has
        // returned.
        std::memmove(code_ + opnd + grow, code_ + opnd, pos_ - opnd);
        pos_ += grow;
        code_[opnd] = op;
        writeU16(code_ + opnd + 1, 0);
        if (extra == 4) {
            writeU16(code_ + opnd + 3, a);
            writeU16(code_ + opnd + 5, b);
        }
    }

    size_t next(size_t node) const { return nextNode(code_, pos_, node); }

    // Sets the next offset of the last node in the chain from p to val.
    void tail(size_t p, size_t val) {
        if (!code_ || error_)
            return;
        size_t scan = p;
        for (size_t guard = 0; guard <= pos_; ++guard) {
            size_t n = next(scan);
            if (!n)
                break;
            scan = n;
        }
        // RX_BACK is the one node whose offset counts backwards, to a node already emitted: from
        // 20 to a branch at 4 it stores 16.
        size_t offset = code_[scan] == RX_BACK ? scan - val : val - scan;
        if (offset > 0xFFFF) {
            fail("internal disaster in regexp");
            return;
        }
        writeU16(code_ + scan + 1, static_cast<unsigned>(offset));
    }

    // tail on the operand chain of a BRANCH; other nodes are left alone.
    void opTail(size_t p, size_t val) {
        if (!code_ || error_ || code_[p] != RX_BRANCH)
            return;
        tail(p + RegExpNodeHead, val);
    }

    // Recognises complete counts only: {3}, {3,} and {3,5} qualify, while {,5} and {a} stay
    // literal text. Adding up digits stops once the value passes MaxCount, so a long number cannot
    // overflow; 70000 comes back as 65536, which regpiece refuses.
    bool curlyAt(size_t p, Curly* out) const {
        const size_t end = pattern_.size();
        if (p >= end || at(p) != '{')
            return false;
        Curly c;
        size_t q = p + 1;
        c.nStart = q;
        unsigned long value = 0;
        while (q < end && isDigitByte(at(q))) {
            value = value > MaxCount ? value : value * 10 + (at(q) - '0');
            ++q;
        }
        c.nLen = q - c.nStart;
        if (c.nLen == 0)
            return false;
        c.n = value > MaxCount ? MaxCount + 1 : static_cast<unsigned>(value);
        if (q < end && at(q) == ',') {
            c.comma = true;
            c.mStart = ++q;
            value = 0;
            while (q < end && isDigitByte(at(q))) {
                value = value > MaxCount ? value : value * 10 + (at(q) - '0');
                ++q;
            }
            c.mLen = q - c.mStart;
            c.m = value > MaxCount ? MaxCount + 1 : static_cast<unsigned>(value);
        }
        if (q >= end || at(q) != '}')
            return false;
        c.after = q + 1;
        if (out)
            *out = c;
        return true;
    }

    bool repetitionAt(size_t p) const {
        if (p >= pattern_.size())
            return false;
        uint8_t c = at(p);
        return c == '*' || c == '+' || c == '?' || curlyAt(p, nullptr);
    }

    // p points at a backslash followed by a digit 1 to 9.
    bool backReferenceAt(size_t p, unsigned& group, size_t& after) const {
        const size_t end = pattern_.size();
        if (p + 2 >= end || !isDigitByte(at(p + 2))) {
            group = at(p + 1) - '0';
            after = p + 2;
            return true;
        }
        unsigned long value = 0;
        size_t q = p + 1;
        while (q < end && isDigitByte(at(q))) {
            value = value > MaxCount ? value : value * 10 + (at(q) - '0');
            ++q;
        }
        // Several digits name a group only when that many have been opened. After three groups
        // npar_ is 4, so \12 is refused here and literalAt reads it as octal, the byte 10.
        if (value >= static_cast<unsigned long>(npar_))
            return false;
        group = static_cast<unsigned>(value);
        after = q;
        return true;
    }

    // Up to four octal digits from p; none gives the zero byte.
    uint8_t scanOctal(size_t& p) const {
        // A leading zero counts as one of the four digits: \0101 is read whole and gives 65.
        // Larger values keep their low eight bits.
        unsigned value = 0;
        for (int k = 0; k < 4 && p < pattern_.size() && isOctal(at(p)); ++k, ++p)
            value = value * 8 + (at(p) - '0');
        return static_cast<uint8_t>(value);
    }

    uint8_t scanHex(size_t& p) const {
        // Takes up to three digits and keeps the low eight bits, so \x041 gives 0x41. Without a
        // digit p does not move and the result is the zero byte.
        unsigned value = 0;
        for (int k = 0; k < 3 && p < pattern_.size() && HexDigitValue(static_cast<char>(at(p))) >= 0; ++k, ++p)
            value = value * 16 + static_cast<unsigned>(HexDigitValue(static_cast<char>(at(p))));
        return static_cast<uint8_t>(value);
    }

    // Case does not matter: \cc and \cC both give 0x43 ^ 0x40, which is 3.
    static uint8_t controlOf(uint8_t x) { return static_cast<uint8_t>(AsciiToUpper(static_cast<char>(x)) ^ 0x40); }

    // Overwrites a count in place and keeps its width with leading zeros, so 10 becomes 09 and
    // positions already taken in the pattern stay valid. The value must fit the width; callers
    // pass the old count less one, which does. The old digits are logged first for undoRewrites.
    bool writeDigits(size_t start, size_t length, unsigned value) {
        if (length == 0 || start > pattern_.size() || length > pattern_.size() - start)
            return false;
        rewrites_.push_back({start, pattern_.substr(start, length)});
        for (size_t i = length; i-- > 0;) {
            pattern_[start + i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        return true;
    }

    // Parses alternatives up to the closing parenthesis, or to the end of the pattern at the top
    // level. The branches are chained through their next offsets and the last leads to the closing
    // node. HasWidth survives only when no alternative can be empty; SpStart is passed up when any
    // alternative has it.
    size_t reg(bool paren, int& flagp) {
        flagp = HasWidth;
        size_t ret = 0;
        unsigned group = 0;
        if (paren) {
            if (depth_ >= MaxNesting)
                return fail(ErrNesting);
            ++depth_;
            // The number is taken before the content is parsed, so groups count by their opening
            // parentheses: in (a(b)) the outer one is 1.
            group = static_cast<unsigned>(npar_++);
            ret = emitNode(RX_OPEN);
            emitU16(group);
            if (error_)
                return Fail;
        }
        int flags = 0;
        size_t br = regbranch(flags);
        if (br == Fail)
            return Fail;
        if (paren)
            tail(ret, br);
        else
            ret = br;
        if (!(flags & HasWidth))
            flagp &= ~HasWidth;
        flagp |= flags & SpStart;
        while (more() && at(parse_) == '|') {
            ++parse_;
            br = regbranch(flags);
            if (br == Fail)
                return Fail;
            tail(ret, br);
            if (!(flags & HasWidth))
                flagp &= ~HasWidth;
            flagp |= flags & SpStart;
        }
        size_t ender = emitNode(paren ? RX_CLOSE : RX_END);
        if (paren)
            emitU16(group);
        if (error_)
            return Fail;
        tail(ret, ender);
        if (code_) {
            // The chain inside each alternative must end at the closing node too, so that
            // whichever branch matches goes on behind the group. opTail passes over the nodes here
            // that are not branches.
            for (size_t b = ret, guard = 0; b && guard <= pos_; b = next(b), ++guard)
                opTail(b, ender);
        }
        if (paren) {
            if (!more() || at(parse_) != ')')
                return fail("unmatched () in regexp");
            ++parse_;
            --depth_;
        } else if (more()) {
            return fail(at(parse_) == ')' ? "unmatched () in regexp" : "junk on end of regexp");
        }
        return error_ ? Fail : ret;
    }

    // Parses pieces up to '|', ')' or the end. One piece with width gives the whole branch width,
    // but only the first piece decides SpStart. For a counted group regpiece returns once per copy
    // with parse_ set back, so this loop links the copies like separate pieces.
    size_t regbranch(int& flagp) {
        flagp = 0;
        size_t ret = emitNode(RX_BRANCH);
        if (ret == Fail)
            return Fail;
        size_t chain = 0;
        bool first = true;
        while (more() && at(parse_) != '|' && at(parse_) != ')') {
            int flags = 0;
            size_t latest = regpiece(flags);
            if (latest == Fail)
                return Fail;
            flagp |= flags & HasWidth;
            // The first piece needs no link: it lies directly behind the head of RX_BRANCH, where
            // opTail looks for it.
            if (first)
                flagp |= flags & SpStart;
            else
                tail(chain, latest);
            chain = latest;
            first = false;
        }
        // An empty alternative, as in (a|), still needs an operand node that opTail can link.
        if (first && emitNode(RX_NOTHING) == Fail)
            return Fail;
        return error_ ? Fail : ret;
    }

    // Refuses a second repetition right behind the first, such as a** or a{2}+.
    size_t nestCheck(size_t ret) {
        if (repetitionAt(parse_))
            return fail("nested *?+ in regexp");
        return error_ ? Fail : ret;
    }

    // Parses an atom and the repetition behind it. A counted one-byte atom gets a RX_CURLY node.
    // Other counted atoms are unrolled: one copy is emitted, the counts in pattern_ are lowered by
    // one and parse_ returns to the atom, so the next call parses it again. (ab){2,3} is read as
    // {2,3}, {1,2} and {0,1} and becomes (ab)(ab)(ab)?; (ab){2,} becomes (ab)(ab)(ab)*.
    size_t regpiece(int& flagp) {
        const size_t atomStart = parse_;
        // Copies must share their group numbers, so npar_ is set back together with parse_;
        // otherwise (a){3} would count as three groups.
        const int savedNpar = npar_;
        const size_t codeStart = pos_;
        const size_t rewritesBefore = rewrites_.size();
        int flags = 0;
        size_t ret = regatom(flags);
        if (ret == Fail)
            return Fail;
        if (!repetitionAt(parse_)) {
            flagp = flags;
            return ret;
        }
        uint8_t op = at(parse_);
        bool again = false; // parse the atom once more after this piece
        if (op == '{') {
            Curly c;
            curlyAt(parse_, &c);
            if (c.n > MaxCount || c.m > MaxCount)
                return fail(ErrCount);
            if ((flags & Simple) && !(flags & NoCount)) {
                const bool unlimited = c.comma && c.mLen == 0;
                // In the node a maximum of 0 stands for no limit, as in a{2,}. It cannot be
                // confused with {0,0}, which gets no RX_CURLY below.
                const unsigned max = unlimited ? 0 : (c.comma ? c.m : c.n);
                if (!unlimited && max < c.n)
                    return fail("Can't do {n,m} with n > m");
                parse_ = c.after;
                if (!unlimited && max == 0) {
                    // {0} and {0,0}: the atom is matched no times at all.
                    pos_ = codeStart;
                    ret = emitNode(RX_NOTHING);
                    flagp = 0;
                } else {
                    insertNode(RX_CURLY, ret, 4, c.n, max);
                    // With a minimum of 0 the piece may match nothing and has no width, so
                    // (a{0,3})* is refused just like (a*)*.
                    flagp = c.n > 0 ? HasWidth : 0;
                }
                return nestCheck(ret);
            }
            if (c.n > 0) {
                if (c.mLen && c.m < c.n)
                    return fail("Can't do {n,m} with n > m");
                // This must come before writeDigits: undoing afterwards would also take back this
                // group's own lowered count, which would then never go down.
                undoRewrites(rewritesBefore);
                if (!writeDigits(c.nStart, c.nLen, c.n - 1))
                    return fail("Failed to setNumber 1");
                if (c.mLen && !writeDigits(c.mStart, c.mLen, c.m - 1))
                    return fail("Failed to setNumber 2");
                flagp = flags;
                // At {1} or {1,1} the copy just emitted is the last, and parsing goes on behind
                // the braces. {1,} and {1,3} now read {0,} and {0,2}, and the next round adds the
                // optional rest.
                if (c.n == 1 && (!c.comma || (c.mLen && c.m == 1))) {
                    parse_ = c.after;
                    return nestCheck(ret);
                }
                parse_ = atomStart;
                npar_ = savedNpar;
                return ret;
            }
            // Only a zero written in the pattern gets to these errors. Unrolling stops at {1},
            // {1,1} and {0,1}, before it would parse a {0} or {0,0} of its own making.
            if (!c.comma)
                return fail("Can't do {0}");
            if (c.mLen == 0) {
                op = '*';
            } else if (c.m == 0) {
                return fail("Can't do {n,0}");
            } else {
                undoRewrites(rewritesBefore);
                if (!writeDigits(c.mStart, c.mLen, c.m - 1))
                    return fail("Failed to setNumber 3");
                op = '?';
                // For {0,3} this copy becomes optional and two more follow, giving (x|)(x|)(x|).
                // At {0,1} it is the last one.
                again = c.m != 1;
            }
            parse_ = c.after;
        } else {
            ++parse_;
        }

        // A loop over an operand that matches nothing would not advance. The test also keeps \b,
        // \B and back references, which carry no HasWidth, away from RX_STAR and RX_PLUS, so those
        // two are only put in front of one-byte atoms.
        if (!(flags & HasWidth) && op != '?')
            return fail("regexp *+ operand couldn't be empty");
        flagp = op != '+' ? SpStart : HasWidth;

        if (op == '*' && (flags & Simple)) {
            insertNode(RX_STAR, ret, 0);
        } else if (op == '*') {
            // x* as (x&|): a branch that loops back over x, or takes nothing.
            insertNode(RX_BRANCH, ret, 0);
            opTail(ret, emitNode(RX_BACK));
            // The chain of x now ends in the RX_BACK, so this second call gives that node its way
            // back to the branch.
            opTail(ret, ret);
            tail(ret, emitNode(RX_BRANCH));
            // This node serves twice: it is the operand of the second branch, directly behind its
            // head, and the end of the chain to which the next piece is linked.
            tail(ret, emitNode(RX_NOTHING));
        } else if (op == '+' && (flags & Simple)) {
            insertNode(RX_PLUS, ret, 0);
        } else if (op == '+') {
            // x+ as x(&|): x, then a branch that loops back or takes nothing.
            size_t branch = emitNode(RX_BRANCH);
            tail(ret, branch);
            // Lying directly behind the branch, RX_BACK is its operand; it leads back to the start
            // of x.
            tail(emitNode(RX_BACK), ret);
            tail(branch, emitNode(RX_BRANCH));
            tail(ret, emitNode(RX_NOTHING));
        } else {
            // x? as (x|).
            insertNode(RX_BRANCH, ret, 0);
            tail(ret, emitNode(RX_BRANCH));
            size_t nothing = emitNode(RX_NOTHING);
            tail(ret, nothing);
            opTail(ret, nothing);
        }
        if (error_)
            return Fail;
        if (again) {
            parse_ = atomStart;
            npar_ = savedNpar;
            return ret;
        }
        return nestCheck(ret);
    }

    // Puts back the counts rewritten since the log held count entries: those inside the atom
    // just parsed, which the next copy of the atom must see as written.
    void undoRewrites(size_t count) {
        // Newest first: a count lowered from 3 to 2 and then to 1 is logged twice, and the entry
        // holding the 3 must be written last.
        while (rewrites_.size() > count) {
            const Rewrite& last = rewrites_.back();
            pattern_.replace(last.start, last.digits.size(), last.digits);
            rewrites_.pop_back();
        }
    }

    size_t simpleNode(uint8_t op, int& flagp, int flags) {
        parse_ += 2;
        flagp = flags;
        return emitNode(op);
    }

    // Parses one atom and returns its first node. The flags tell regpiece what a repetition may
    // do: Simple without NoCount allows the counting nodes, anything else is unrolled or built
    // from branches, and an atom without HasWidth, such as ^ or $, cannot take * or +.
    size_t regatom(int& flagp) {
        flagp = 0;
        if (!more())
            return fail("internal urp in regexp");
        switch (at(parse_)) {
        case '^':
            ++parse_;
            return emitNode(RX_BOL);
        case '$':
            ++parse_;
            return emitNode(RX_EOL);
        case '.':
            ++parse_;
            flagp = HasWidth | Simple;
            return emitNode(RX_ANY);
        case '[':
            ++parse_;
            flagp = HasWidth | Simple;
            return regclass();
        case '(': {
            ++parse_;
            int flags = 0;
            size_t ret = reg(true, flags);
            if (ret == Fail)
                return Fail;
            // Simple is not passed up: even (a) consists of several nodes, too many for the
            // counting nodes.
            flagp = flags & (HasWidth | SpStart);
            return ret;
        }
        case '|':
        case ')':
            return fail("internal urp in regexp");
        case '?':
        case '+':
        case '*':
            return fail("?+* follows nothing in regexp");
        case '{':
            if (curlyAt(parse_, nullptr))
                return fail("?+* follows nothing in regexp");
            // A brace that starts no count, as in {x}, is ordinary text.
            break;
        case '\\':
            if (parse_ + 1 >= pattern_.size())
                return fail("trailing \\ in regexp");
            switch (at(parse_ + 1)) {
            case 'w':
                return simpleNode(RX_ALNUM, flagp, HasWidth | Simple);
            case 'W':
                return simpleNode(RX_NALNUM, flagp, HasWidth | Simple);
            case 's':
                return simpleNode(RX_SPACE, flagp, HasWidth | Simple);
            case 'S':
                return simpleNode(RX_NSPACE, flagp, HasWidth | Simple);
            case 'd':
                return simpleNode(RX_DIGIT, flagp, HasWidth | Simple);
            case 'D':
                return simpleNode(RX_NDIGIT, flagp, HasWidth | Simple);
            case 'b':
                return simpleNode(RX_BOUND, flagp, Simple | NoCount);
            case 'B':
                return simpleNode(RX_NBOUND, flagp, Simple | NoCount);
            default:
                if (at(parse_ + 1) >= '1' && at(parse_ + 1) <= '9') {
                    unsigned group = 0;
                    size_t after = 0;
                    if (backReferenceAt(parse_, group, after)) {
                        parse_ = after;
                        flagp = Simple | NoCount;
                        sawBack_ = true;
                        size_t ret = emitNode(RX_REF);
                        emitU16(group);
                        return error_ ? Fail : ret;
                    }
                }
                break;
            }
            break;
        default:
            break;
        }
        return literalRun(flagp);
    }

    // One literal character at p; false when the run must end before it.
    bool literalAt(size_t& p, uint8_t& value) {
        uint8_t ch = at(p);
        // strchr also finds the zero that ends its own list, so a zero byte in the pattern needs
        // the second test to count as a literal. The characters *, + and ? can be left out of the
        // list: regatom refuses them at the start of an atom, and literalRun stops before a
        // repetition.
        if (std::strchr("^$.[()|", ch) && ch != '\0')
            return false;
        if (ch != '\\') {
            value = ch;
            ++p;
            return true;
        }
        if (p + 1 >= pattern_.size()) {
            fail("trailing \\ in regexp");
            return false;
        }
        uint8_t e = at(p + 1);
        switch (e) {
        case 'w':
        case 'W':
        case 's':
        case 'S':
        case 'd':
        case 'D':
        case 'b':
        case 'B':
            return false;
        case 'n':
            value = '\n';
            p += 2;
            return true;
        case 'r':
            value = '\r';
            p += 2;
            return true;
        case 't':
            value = '\t';
            p += 2;
            return true;
        case 'f':
            value = '\f';
            p += 2;
            return true;
        case 'e':
            value = 27;
            p += 2;
            return true;
        case 'a':
            value = 7;
            p += 2;
            return true;
        case 'c':
            if (p + 2 >= pattern_.size()) {
                fail("trailing \\ in regexp");
                return false;
            }
            value = controlOf(at(p + 2));
            p += 3;
            return true;
        case 'x':
            p += 2;
            value = scanHex(p);
            return true;
        default:
            if (isDigitByte(e)) {
                unsigned group = 0;
                size_t after = 0;
                // \0 starts an octal byte and is never a group, so it skips the test.
                if (e != '0' && backReferenceAt(p, group, after))
                    return false;
                ++p;
                value = scanOctal(p);
                return true;
            }
            value = e;
            p += 2;
            return true;
        }
    }

    // Gathers literal bytes into one RX_EXACTLY node: a length byte, the bytes and a closing zero.
    // Text beyond 127 bytes continues in another node through the next call of regatom.
    size_t literalRun(int& flagp) {
        size_t ret = emitNode(RX_EXACTLY);
        const size_t lengthAt = pos_;
        emitByte(0);
        int count = 0;
        size_t p = parse_;
        while (count < 127 && p < pattern_.size()) {
            const size_t oldp = p;
            uint8_t value = 0;
            if (!literalAt(p, value))
                break;
            // Folding works on the decoded byte, so \x41 is stored as "a" just like a plain "A".
            if (fold_)
                value = static_cast<uint8_t>(AsciiToLower(static_cast<char>(value)));
            if (repetitionAt(p)) {
                // A repetition binds to a single character. For ab* the run gives the b back and
                // keeps only the a; the next atom is then b alone, short enough to be Simple.
                if (count > 0) {
                    p = oldp;
                } else {
                    emitByte(value);
                    ++count;
                }
                break;
            }
            emitByte(value);
            ++count;
        }
        if (error_)
            return Fail;
        parse_ = p;
        if (count <= 0)
            return fail("internal disaster in regexp");
        if (code_)
            code_[lengthAt] = static_cast<uint8_t>(count);
        emitByte(0);
        flagp = HasWidth | (count == 1 ? Simple : 0);
        return error_ ? Fail : ret;
    }

    // Builds a map of 256 bits in which a cleared bit marks a matching byte. A plain class starts
    // with all bits set and clears its members; a negated one starts cleared and sets them. The
    // byte "a", 97, is bit 1 of byte 12.
    size_t regclass() {
        size_t ret = emitNode(RX_ANYOF);
        if (ret == Fail)
            return Fail;
        bool negated = false;
        if (more() && at(parse_) == '^') {
            negated = true;
            ++parse_;
        }
        uint8_t bits[32];
        std::memset(bits, negated ? 0x00 : 0xFF, sizeof bits);
        auto add = [&](unsigned c) {
            auto put = [&](unsigned b) {
                if (negated)
                    bits[b >> 3] = static_cast<uint8_t>(bits[b >> 3] | (1u << (b & 7)));
                else
                    bits[b >> 3] = static_cast<uint8_t>(bits[b >> 3] & ~(1u << (b & 7)));
            };
            put(c);
            // The cast to uint8_t matters where char is signed: a byte above 127 would otherwise
            // become a huge index into bits.
            if (fold_)
                put(static_cast<uint8_t>(AsciiToLower(static_cast<char>(c))));
        };
        bool first = true;
        bool range = false;
        unsigned last = 0;
        // A ] in first place is a member, also behind ^, so []a] holds ] and a.
        while (more() && (at(parse_) != ']' || first)) {
            first = false;
            unsigned c = at(parse_++);
            bool classEscape = false;
            if (c == '\\') {
                if (!more())
                    break;
                c = at(parse_++);
                switch (c) {
                case 'w':
                    for (unsigned b = 0; b < 128; ++b)
                        if (isWordByte(b))
                            add(b);
                    classEscape = true;
                    break;
                case 's':
                    for (unsigned b : {' ', '\t', '\n', '\f', '\r'})
                        add(b);
                    classEscape = true;
                    break;
                case 'd':
                    for (unsigned b = '0'; b <= '9'; ++b)
                        add(b);
                    classEscape = true;
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'e':
                    c = 27;
                    break;
                case 'a':
                    c = 7;
                    break;
                // Inside a class \b is the backspace byte, not the word boundary that regatom
                // makes of it.
                case 'b':
                    c = 8;
                    break;
                case 'x':
                    c = scanHex(parse_);
                    break;
                case 'c':
                    if (!more())
                        return fail("unmatched [] in regexp");
                    c = controlOf(at(parse_++));
                    break;
                default:
                    if (isDigitByte(static_cast<uint8_t>(c))) {
                        // Without an octal digit (\8, \9) this is the zero byte and the digit
                        // is read again as the next member.
                        --parse_;
                        c = scanOctal(parse_);
                    }
                    break;
                }
            }
            if (classEscape) {
                // A class escape neither starts nor ends a range: a pending "x-" is two members.
                if (range) {
                    add(last);
                    add('-');
                    range = false;
                }
                continue;
            }
            if (range) {
                if (last > c)
                    return fail("invalid [] range in regexp");
                // The counter is wider than a byte, so a range that ends at 255 still terminates.
                for (unsigned b = last; b <= c; ++b)
                    add(b);
                range = false;
                // The end of one range cannot start another, because the look-ahead below is
                // skipped: in [a-c-e] the second - is a plain member.
                last = c;
                continue;
            }
            // A - right before ] is a member, as in [a-]. A range is therefore never left pending
            // when the class closes.
            if (parse_ + 1 < pattern_.size() && at(parse_) == '-' && at(parse_ + 1) != ']') {
                ++parse_;
                range = true;
                last = c;
                continue;
            }
            add(c);
            last = c;
        }
        if (!more())
            return fail("unmatched [] in regexp");
        ++parse_;
        for (uint8_t b : bits)
            emitByte(b);
        return error_ ? Fail : ret;
    }

    // The pattern as given, from which each pass renews pattern_; only the copy has its digits
    // overwritten.
    const std::string original_;
    std::string pattern_;
    std::vector<Rewrite> rewrites_;
    const bool fold_;
    uint8_t* code_ = nullptr;
    size_t capacity_ = 0;
    size_t parse_ = 0;
    // The next write position, and after a successful pass the size of the program.
    size_t pos_ = 0;
    // The number the next group will get, one more than the groups opened so far.
    int npar_ = 1;
    int depth_ = 0;
    bool sawBack_ = false;
    const char* error_ = nullptr;
};

} // namespace

// Syntax errors and the size limit show up in the sizing pass, before the program is allocated
// with exactly the bytes it needs. A failure gives an error text and no program.
CompileResult compilePattern(const char* pattern, size_t length, bool ignoreCase) {
    CompileResult result;
    try {
        Compiler compiler(pattern, length, ignoreCase);
        if (!compiler.pass(nullptr)) {
            result.error = compiler.error();
            return result;
        }
        auto program = std::make_unique<RegExpProgram>(compiler.groups(), ignoreCase, compiler.size());
        if (!compiler.pass(program.get())) {
            result.error = compiler.error();
            return result;
        }
        // A second pass that came out shorter would leave bytes at the end that it never wrote;
        // one that ran longer has already failed in emitByte.
        if (compiler.size() != program->getCodeSize()) {
            result.error = "internal disaster in regexp";
            return result;
        }
        setSearchHints(*program, compiler.sawBackReference());
        result.program = std::move(program);
    } catch (const std::bad_alloc&) {
        result.program.reset();
        result.error = "regexp out of space";
    }
    return result;
}

} // namespace qor::rx

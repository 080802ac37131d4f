// The backtracking matcher. A try walks the nodes from the program's first node; a BRANCH with
// further alternatives and a repetition that can give back bytes leave a choice point, and a
// failure resumes the latest one. Group starts and ends go to a trail: a choice point undoes
// the changes made after it, so back references see the groups of the path being tried, and a
// success reports, for each group, the last start and end on the successful path (so a repeated
// group reports its last repetition).
//
// The program may have been changed through RegExpProgram::getWriteableCodePointer, so every
// node is checked against the code before it is read; a bad node ends the evaluation with an
// error text.
#include "common/RegExpMatcher.h"
#include "common/RegExpNodes.h"

#include <cstring>

namespace qor::rx {

namespace {

constexpr uint8_t ChoiceAlternative = 0;
constexpr uint8_t ChoiceRepeat = 1;

// Budgets: a few hundred MB of choice points and group changes at most, and enough steps for
// any sensible pattern over the text. A step is one node, one resumed choice, one repetition
// count given back, or one byte counted by a repetition or compared by a back reference, so
// that work growing with the square of a long line is caught as well as exponential
// backtracking.
constexpr size_t MaxChoices = size_t{1} << 22;
constexpr size_t MaxTrail = size_t{1} << 22;
constexpr uint64_t StepsBase = uint64_t{1} << 24;
constexpr uint64_t StepsPerByte = 32;

const char* const ErrTooDeep = "regexp backtracking too deep";
const char* const ErrTooLong = "regexp backtracking too long";
const char* const ErrPointers = "corrupted regexp pointers";
const char* const ErrProgram = "corrupted regexp program";
const char* const ErrOpcode = "regexp memory corruption";
const char* const ErrFoulup = "internal regexp foulup";

} // namespace

Matcher::Matcher(const RegExpProgram& program, const uint8_t* text, size_t length, uint8_t previous,
                 std::vector<Span>& groups, std::vector<Span>& work, MatchStack& stack)
    : code_(program.getCode()), size_(program.getCodeSize()),
      parens_(program.getParens() > 0 ? static_cast<size_t>(program.getParens()) : 0), text_(text), end_(length),
      previous_(previous), groups_(groups), work_(work), stack_(stack),
      stepLimit_(StepsBase + StepsPerByte * static_cast<uint64_t>(length)) {}

bool Matcher::fault(const char* text) {
    if (!error_)
        error_ = text;
    return false;
}

bool Matcher::tryAt(size_t pos) {
    for (size_t i = 0; i <= parens_; ++i) {
        groups_[i] = {NoPos, NoPos};
        work_[i] = {NoPos, NoPos};
    }
    stack_.choices.clear();
    stack_.trail.clear();
    return run(pos);
}

void Matcher::changeGroup(uint32_t group, bool close, size_t pos) {
    size_t& slot = close ? work_[group].end : work_[group].begin;
    stack_.trail.push_back({pos, slot, group, close});
    slot = pos;
}

void Matcher::succeed(size_t start, size_t end) {
    // Latest changes first: each group keeps the last start and end of the successful path.
    for (size_t i = stack_.trail.size(); i-- > 0;) {
        const GroupChange& change = stack_.trail[i];
        size_t& slot = change.close ? groups_[change.group].end : groups_[change.group].begin;
        if (slot == NoPos)
            slot = change.value;
    }
    groups_[0] = {start, end};
}

size_t Matcher::repeatCount(size_t item, size_t pos, size_t max) {
    size_t limit = end_ - pos;
    if (max != 0 && max < limit)
        limit = max;
    const uint8_t* node = code_ + item;
    const uint8_t* at = text_ + pos;
    size_t count = 0;
    switch (node[0]) {
    case RX_ANY: {
        const void* lineFeed = std::memchr(at, '\n', limit);
        count = lineFeed ? static_cast<size_t>(static_cast<const uint8_t*>(lineFeed) - at) : limit;
        break;
    }
    case RX_EXACTLY: {
        const uint8_t c = node[RegExpNodeHead + 1];
        while (count < limit && at[count] == c)
            ++count;
        break;
    }
    case RX_ANYOF:
    case RX_ALNUM:
    case RX_NALNUM:
    case RX_SPACE:
    case RX_NSPACE:
    case RX_DIGIT:
    case RX_NDIGIT:
        while (count < limit && classAccepts(node, at[count]))
            ++count;
        break;
    default:
        fault(ErrFoulup);
        return NoPos;
    }
    steps_ += count;
    return count;
}

// Tries the counts of a repetition from choice.count down to its minimum; the choice stays on
// the stack while smaller counts remain.
bool Matcher::resumeRepeat(Choice choice, size_t& scan, size_t& pos) {
    const uint8_t* node = code_ + choice.node;
    const size_t min = node[0] == RX_STAR ? 0 : node[0] == RX_PLUS ? 1 : readU16(node + RegExpNodeHead);
    const size_t next = nextNode(code_, size_, choice.node);
    if (!next) {
        stack_.choices.pop_back();
        return fault(ErrPointers);
    }
    const int nextChar =
        code_[next] == RX_EXACTLY && next + RegExpNodeHead + 2 <= size_ ? code_[next + RegExpNodeHead + 1] : -1;
    for (size_t count = choice.count;; --count) {
        if (++steps_ > stepLimit_) {
            stack_.choices.pop_back();
            return fault(ErrTooLong);
        }
        const bool last = count <= min;
        const size_t at = choice.pos + count;
        if (nextChar < 0 || (at < end_ && text_[at] == nextChar)) {
            if (last)
                stack_.choices.pop_back();
            else
                stack_.choices.back().count = count - 1;
            scan = next;
            pos = at;
            return true;
        }
        if (last) {
            stack_.choices.pop_back();
            return false;
        }
    }
}

// Resumes the latest choice point; false when none is left (the try fails) or on an error.
bool Matcher::backtrack(size_t& scan, size_t& pos) {
    while (!stack_.choices.empty()) {
        if (++steps_ > stepLimit_)
            return fault(ErrTooLong);
        const Choice choice = stack_.choices.back();
        auto& trail = stack_.trail;
        while (trail.size() > choice.trail) {
            const GroupChange& change = trail.back();
            (change.close ? work_[change.group].end : work_[change.group].begin) = change.old;
            trail.pop_back();
        }
        if (choice.kind == ChoiceAlternative) {
            stack_.choices.pop_back();
            const size_t further = nextNode(code_, size_, choice.node);
            if (further && code_[further] == RX_BRANCH)
                stack_.choices.push_back(
                    {choice.pos, trail.size(), 0, static_cast<uint32_t>(further), ChoiceAlternative});
            scan = choice.node + RegExpNodeHead;
            pos = choice.pos;
            return true;
        }
        if (resumeRepeat(choice, scan, pos))
            return true;
        if (error_)
            return false;
    }
    return false;
}

bool Matcher::run(size_t pos) {
    const size_t start = pos;
    size_t scan = 1; // the top-level BRANCH follows the magic byte
    auto& choices = stack_.choices;
    for (;;) {
        if (++steps_ > stepLimit_)
            return fault(ErrTooLong);
        if (scan == 0 || scan + RegExpNodeHead > size_)
            return fault(ErrPointers);
        const uint8_t* node = code_ + scan;
        const int operand = operandLength(node);
        if (operand < 0)
            return fault(ErrOpcode);
        if (scan + RegExpNodeHead + static_cast<size_t>(operand) > size_)
            return fault(ErrProgram);
        const size_t next = nextNode(code_, size_, scan);
        bool ok = true;
        switch (node[0]) {
        case RX_END:
            succeed(start, pos);
            return true;
        case RX_BOL:
            ok = pos == 0 ? previous_ == '\n' : text_[pos - 1] == '\n' && pos != end_;
            break;
        case RX_EOL:
            ok = pos == end_ || (pos + 1 == end_ && text_[pos] == '\n');
            break;
        case RX_ANY:
        case RX_ANYOF:
        case RX_ALNUM:
        case RX_NALNUM:
        case RX_SPACE:
        case RX_NSPACE:
        case RX_DIGIT:
        case RX_NDIGIT:
            ok = pos < end_ && classAccepts(node, text_[pos]);
            pos += ok ? 1 : 0;
            break;
        case RX_EXACTLY: {
            const size_t n = node[RegExpNodeHead];
            ok = n <= end_ - pos && (n == 0 || text_[pos] == node[RegExpNodeHead + 1]) &&
                 std::memcmp(text_ + pos, node + RegExpNodeHead + 1, n) == 0;
            pos += ok ? n : 0;
            break;
        }
        case RX_BOUND:
        case RX_NBOUND: {
            const bool before = isWordByte(pos == 0 ? previous_ : text_[pos - 1]);
            const bool here = pos < end_ && isWordByte(text_[pos]);
            ok = (before != here) == (node[0] == RX_BOUND);
            break;
        }
        case RX_NOTHING:
        case RX_BACK:
            break;
        case RX_BRANCH:
            if (next && code_[next] == RX_BRANCH) {
                if (choices.size() >= MaxChoices)
                    return fault(ErrTooDeep);
                choices.push_back({pos, stack_.trail.size(), 0, static_cast<uint32_t>(next), ChoiceAlternative});
            }
            scan += RegExpNodeHead;
            continue;
        case RX_OPEN:
        case RX_CLOSE: {
            const unsigned group = readU16(node + RegExpNodeHead);
            if (group > parens_)
                return fault(ErrProgram);
            if (stack_.trail.size() >= MaxTrail)
                return fault(ErrTooDeep);
            changeGroup(group, node[0] == RX_CLOSE, pos);
            break;
        }
        case RX_REF: {
            // A group that does not exist or is not set on this path matches nothing.
            const unsigned group = readU16(node + RegExpNodeHead);
            ok = group <= parens_ && work_[group].begin != NoPos && work_[group].end != NoPos &&
                 work_[group].begin <= work_[group].end;
            if (ok) {
                const size_t n = work_[group].end - work_[group].begin;
                steps_ += n;
                ok = n <= end_ - pos && std::memcmp(text_ + work_[group].begin, text_ + pos, n) == 0;
                pos += ok ? n : 0;
            }
            break;
        }
        case RX_STAR:
        case RX_PLUS:
        case RX_CURLY: {
            const size_t min = node[0] == RX_STAR ? 0 : node[0] == RX_PLUS ? 1 : readU16(node + RegExpNodeHead);
            const size_t max = node[0] == RX_CURLY ? readU16(node + RegExpNodeHead + 2) : 0;
            const size_t item = scan + RegExpNodeHead + static_cast<size_t>(operand);
            if (item + RegExpNodeHead > size_ || operandLength(code_ + item) < 0 ||
                item + RegExpNodeHead + static_cast<size_t>(operandLength(code_ + item)) > size_)
                return fault(ErrProgram);
            const size_t count = repeatCount(item, pos, max);
            if (error_)
                return false;
            if (!next)
                return fault(ErrPointers);
            if (count < min) {
                ok = false;
                break;
            }
            if (code_[next] == RX_EOL) {
                // Only the full run can reach the end of the text.
                scan = next;
                pos += count;
                continue;
            }
            if (choices.size() >= MaxChoices)
                return fault(ErrTooDeep);
            choices.push_back({pos, stack_.trail.size(), count, static_cast<uint32_t>(scan), ChoiceRepeat});
            if (resumeRepeat(choices.back(), scan, pos))
                continue;
            if (error_)
                return false;
            ok = false;
            break;
        }
        default:
            return fault(ErrOpcode);
        }
        if (ok) {
            if (!next)
                return fault(ErrPointers);
            scan = next;
            continue;
        }
        if (!backtrack(scan, pos))
            return false;
    }
}

} // namespace qor::rx

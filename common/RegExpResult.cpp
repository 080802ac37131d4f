// RegExpResult::Evaluate: copies the searched range (lower-cased for a case-insensitive
// program), then picks the start positions worth a try from the program's hints (must text,
// anchoring, start class, start text) and hands each to the matcher.
#include "common/RegExpResult.h"
#include "common/RegExpMatcher.h"
#include "common/RegExpNodes.h"
#include "common/TextHelpers.h"

#include <cstring>
#include <new>

namespace qor {

RegExpResult::RegExpResult() : stack_(std::make_unique<rx::MatchStack>()) {}

RegExpResult::~RegExpResult() = default;

int RegExpResult::getNumParen() const {
    return program_ ? program_->getParens() : 0;
}

// The pointer leads into the caller's text, not into the searched copy, so it shows the original
// letter case and is usable only while that text exists. A group with just one end set counts as
// unset, and both getters then return null.
const char* RegExpResult::getParenBegin(int i) const {
    if (!matched_ || i < 0 || i > getNumParen() || static_cast<size_t>(i) >= groups_.size())
        return nullptr;
    const rx::Span& span = groups_[static_cast<size_t>(i)];
    return span.begin == rx::NoPos || span.end == rx::NoPos ? nullptr : base_ + span.begin;
}

const char* RegExpResult::getParenEnd(int i) const {
    if (!matched_ || i < 0 || i > getNumParen() || static_cast<size_t>(i) >= groups_.size())
        return nullptr;
    const rx::Span& span = groups_[static_cast<size_t>(i)];
    return span.begin == rx::NoPos || span.end == rx::NoPos ? nullptr : base_ + span.end;
}

bool RegExpResult::Evaluate(const RegExpProgram* program, const char* text, const char* searchFrom,
                            const char* textEnd) {
    lastError_ = nullptr;
    // Cleared before any early return: groups_ may still hold positions from an earlier call, and
    // the getters hide them only through this flag.
    matched_ = false;
    if (!program || !text) {
        lastError_ = "NULL regexp parameter";
        return false;
    }
    if (!textEnd)
        textEnd = text + std::strlen(text);
    if (!searchFrom)
        searchFrom = text;
    program_ = program;
    if (searchFrom < text || textEnd <= searchFrom)
        return false; // an empty range matches no pattern, not even an empty one
    try {
        // One entry more than the parens, because group 0 holds the whole match.
        const size_t entries = static_cast<size_t>(program->getParens() > 0 ? program->getParens() : 0) + 1;
        // The vectors grow but never shrink, so after a larger program they may have spare
        // entries; the getters therefore check against the current program's group count too.
        if (groups_.size() < entries) {
            groups_.resize(entries);
            work_.resize(entries);
        }
        // The matcher reads previous_ in place of a byte before offset 0. A line feed there lets
        // '^' match at the start of the text. When the search begins further on, a real line feed
        // is replaced by 0, so '^' does not match at searchFrom itself; word boundaries see no
        // difference, as neither value is a word byte.
        previous_ = searchFrom == text ? '\n' : static_cast<unsigned char>(searchFrom[-1]);
        if (searchFrom != text && previous_ == '\n')
            previous_ = 0;
        copy_.assign(searchFrom, textEnd);
        // Lowering replaces bytes one for one, so an offset in the copy is also the offset from
        // base_ in the caller's text.
        if (program->bIgnoreCase()) {
            for (char& c : copy_)
                c = AsciiToLower(c);
        }
        base_ = searchFrom;
        matched_ = search(*program);
    } catch (const std::bad_alloc&) {
        lastError_ = "regexp out of space";
        matched_ = false;
    }
    return matched_;
}

bool RegExpResult::search(const RegExpProgram& program) {
    if (program.getCodeSize() < 1 || program.getCode()[0] != RegExpMagic) {
        lastError_ = "corrupted regexp program";
        return false;
    }
    const auto* text = reinterpret_cast<const uint8_t*>(copy_.data());
    const size_t length = copy_.size();
    rx::Matcher matcher(program, text, length, previous_, groups_, work_, *stack_);
    // After a failed try lastError_ is null for a plain mismatch and set for an error, so each
    // loop below must test it before moving on. The one matcher serves all tries, and its step
    // count is not reset between them: the budget covers the whole search.
    auto tryAt = [&](size_t pos) {
        if (matcher.tryAt(pos))
            return true;
        lastError_ = matcher.error();
        return false;
    };

    size_t first = 0;
    size_t minLength = 0;
    const rxString& must = program.getMust();
    if (must.getLen() > 0 && !program.isAnch()) {
        const char* found = must.FbmInstr(copy_.data(), copy_.data() + length);
        if (!found)
            return false;
        // With a known distance back from the must text to the match start, earlier starts are
        // skipped. For back 2, a must text of 3 bytes found at 7 and a length of 10: first is 5,
        // minLength is 5 and last is 5, leaving one start. With a negative back, first stays 0 and
        // only the length limit applies.
        const size_t at = static_cast<size_t>(found - copy_.data());
        const size_t mustLength = static_cast<size_t>(must.getLen());
        if (program.getBack() >= 0) {
            const size_t back = static_cast<size_t>(program.getBack());
            first = at > back ? at - back : 0;
            minLength = back + mustLength;
        } else {
            minLength = mustLength;
        }
    }
    // Keeps the unsigned subtraction below from wrapping.
    if (minLength > length)
        return false;
    const size_t last = length - minLength; // the last start from which the minimum still fits

    if (program.isAnch()) {
        // Matches begin at a line start: the start of the range or after a line feed.
        for (size_t pos = first;;) {
            if (tryAt(pos))
                return true;
            if (lastError_ || pos >= last)
                return false;
            // Searching only the bytes before last keeps the next start, one past the line feed,
            // at or below last. For "ab\ncd" the starts tried are 0 and 3.
            const void* lineFeed = std::memchr(text + pos, '\n', last - pos);
            if (!lineFeed)
                return false;
            pos = static_cast<size_t>(static_cast<const uint8_t*>(lineFeed) - text) + 1;
        }
    }

    const rxString& start = program.getStart();
    if (start.getLen() == 0) {
        const uint8_t* cls = program.getClass();
        // A boundary consumes no byte, so the end of the text is a possible start too; the test
        // here mirrors the matcher's own and saves a try where it would fail at once.
        if (cls && (cls[0] == RX_BOUND || cls[0] == RX_NBOUND)) {
            const bool bound = cls[0] == RX_BOUND;
            for (size_t pos = first; pos <= last; ++pos) {
                const bool before = rx::isWordByte(pos == 0 ? previous_ : text[pos - 1]);
                const bool here = pos < length && rx::isWordByte(text[pos]);
                if ((before != here) == bound && tryAt(pos))
                    return true;
                if (lastError_)
                    return false;
            }
            return false;
        }
        if (cls) {
            // A class node must consume a byte, so a start at length is left out: with length 5,
            // last 5 gives stop 5, while last 3 gives stop 4.
            const size_t stop = last < length ? last + 1 : length;
            const bool skipRun = program.isAnchPlus();
            // One tight loop per class kind: this scan touches every byte of the text.
            auto scan = [&](auto accepts) {
                // With skipRun and a digit class, "123a45" is tried at 0 and 4 only: the failure
                // at 0 clears tryRun, the 'a' sets it again.
                bool tryRun = true;
                for (size_t pos = first; pos < stop; ++pos) {
                    if (!accepts(text[pos])) {
                        tryRun = true;
                        continue;
                    }
                    if (!tryRun)
                        continue;
                    if (tryAt(pos))
                        return true;
                    if (lastError_)
                        return false;
                    // After a failed x+, a later start in the same run cannot succeed either.
                    tryRun = !skipRun;
                }
                return false;
            };
            const uint8_t* bits = cls + RegExpNodeHead;
            switch (cls[0]) {
            case RX_ANYOF:
                // A set bit excludes the byte; 'a' (97) is looked up in byte 12, bit 1.
                return scan([bits](uint8_t c) { return !(bits[c >> 3] & (1u << (c & 7))); });
            case RX_ALNUM:
                return scan([](uint8_t c) { return rx::isWordByte(c); });
            case RX_NALNUM:
                return scan([](uint8_t c) { return !rx::isWordByte(c); });
            case RX_SPACE:
                return scan([](uint8_t c) { return rx::isSpaceByte(c); });
            case RX_NSPACE:
                return scan([](uint8_t c) { return !rx::isSpaceByte(c); });
            case RX_DIGIT:
                return scan([](uint8_t c) { return rx::isDigitByte(c); });
            default:
                return scan([cls](uint8_t c) { return rx::classAccepts(cls, c); });
            }
        }
        // Without a start text or class no position can be ruled out, and last may equal length,
        // so an empty match at the very end is still found.
        for (size_t pos = first; pos <= last; ++pos) {
            if (tryAt(pos))
                return true;
            if (lastError_)
                return false;
        }
        return false;
    }

    if (program.isAnchPlus()) {
        const uint8_t c = start.getBytes()[0];
        for (size_t pos = first; pos <= last;) {
            // When last equals length, the count takes in the zero byte that follows the copy.
            const void* hit = std::memchr(text + pos, c, last - pos + 1);
            if (!hit)
                return false;
            pos = static_cast<size_t>(static_cast<const uint8_t*>(hit) - text);
            if (tryAt(pos))
                return true;
            if (lastError_)
                return false;
            // After a failure the rest of the run of c is passed over: with 'x', "xxayx" is tried
            // at 0 and 4.
            while (pos <= last && text[pos] == c)
                ++pos;
        }
        return false;
    }

    for (size_t pos = first; pos <= last;) {
        const char* hit = start.FbmInstr(copy_.data() + pos, copy_.data() + length);
        if (!hit)
            return false;
        pos = static_cast<size_t>(hit - copy_.data());
        if (pos > last)
            return false;
        if (tryAt(pos))
            return true;
        if (lastError_)
            return false;
        // Moves on by one byte, not by the length of the start text, so overlapping occurrences
        // are tried: "aa" in "aaab" gives starts 0 and 1.
        ++pos;
    }
    return false;
}

} // namespace qor

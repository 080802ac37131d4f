// The fast substring search of rxString: a Boyer-Moore-Horspool skip table over the text, an
// optional case-folded form, and the "tail" form that only looks at the end of a subject (for a
// must text that a pattern anchors with '$').
#include "common/RegExpText.h"
#include "common/TextHelpers.h"

#include <array>
#include <cstring>

namespace qor {

namespace {

unsigned char otherCase(unsigned char c) {
    return IsAsciiLetter(c) ? static_cast<unsigned char>(c ^ 0x20) : c;
}

// How common a byte is in source texts and tool output: 0 for the rarest, 255 for the blank.
// Only the rare byte of a skip table depends on it.
constexpr std::array<unsigned char, 256> makeFrequencyRank() {
    std::array<unsigned char, 256> rank{};
    // Bytes that are not listed below (control bytes, bytes 0x80 and above) stay at 0.
    const char* common = "`~^|{}@$%&!?<>[]#\\\"';+*/=-:,()._QZJXKVBYWGPFMUCDLHRSNIOATE9876543210"
                         "qzjxkvbygpwfmucdlhrsniaote\t\n\r ";
    unsigned value = 1;
    for (const char* p = common; *p; ++p)
        rank[static_cast<unsigned char>(*p)] = static_cast<unsigned char>(value++);
    rank[' '] = 255;
    return rank;
}

constexpr std::array<unsigned char, 256> FrequencyRank = makeFrequencyRank();

} // namespace

int rxString::getSkip(unsigned char byte) const {
    if (skip_.empty())
        return -1;
    return static_cast<unsigned char>(skip_[byte]);
}

void rxString::FbmCompile(bool fold) {
    dropSkip();
    tail_ = false;
    if (length_ < 1)
        return;
    // Entries are bytes: a distance that does not fit is stored as 255. Shifting by less than
    // the true distance is always safe, and a byte that occurs only before the last character
    // still never gets the 0 that marks a candidate end.
    const unsigned char cap = length_ > 255 ? 255 : static_cast<unsigned char>(length_);
    skip_.assign(258, static_cast<char>(cap));
    std::array<bool, 256> seen{};
    const unsigned char* text = getBytes();
    for (int i = length_ - 1, counter = 0; i >= 0; --i, ++counter) {
        unsigned char c = text[i];
        if (seen[c])
            continue;
        const char entry = static_cast<char>(counter > 255 ? 255 : counter);
        seen[c] = true;
        skip_[c] = entry;
        if (fold && IsAsciiLetter(c) && !seen[otherCase(c)]) {
            seen[otherCase(c)] = true;
            skip_[otherCase(c)] = entry;
        }
    }
    fold_ = fold;
    unsigned best = 256;
    for (int i = 0; i < length_; ++i) {
        unsigned char c = text[i];
        unsigned rank = FrequencyRank[c];
        if (fold && FrequencyRank[otherCase(c)] > rank)
            rank = FrequencyRank[otherCase(c)];
        if (rank < best) {
            best = rank;
            rare_ = c;
            rareOffset_ = i;
        }
    }
}

const char* rxString::searchSkip(const char* begin, const char* end) const {
    const size_t n = static_cast<size_t>(end - begin);
    const size_t len = static_cast<size_t>(length_);
    if (len - 1 >= n)
        return nullptr;
    const auto* subject = reinterpret_cast<const unsigned char*>(begin);
    const unsigned char* text = getBytes();
    const auto* skip = reinterpret_cast<const unsigned char*>(skip_.data());
    size_t p = len - 1;
    for (;;) {
        while (p < n) {
            unsigned k = skip[subject[p]];
            if (k == 0)
                break;
            p += k;
        }
        if (p >= n)
            return nullptr;
        const size_t first = p - (len - 1);
        bool equal = true;
        for (size_t i = len - 1; equal && i-- > 0;) {
            unsigned char a = subject[first + i];
            equal = a == text[i] || (fold_ && otherCase(a) == text[i]);
        }
        if (equal)
            return begin + first;
        ++p;
    }
}

const char* rxString::FbmInstr(const char* begin, const char* end) const {
    if (skip_.empty())
        return ninstr(begin, end);
    if (!begin || !end || end < begin)
        return nullptr;
    if (!tail_)
        return searchSkip(begin, end);
    const size_t n = static_cast<size_t>(end - begin);
    const size_t len = static_cast<size_t>(length_);
    if (n < len)
        return nullptr;
    const char* s = end - len;
    const char* text = getText();
    const bool beforeFinalLineFeed = end[-1] == '\n' && text[len - 1] != '\n' && s > begin;
    if (!fold_) {
        if (std::memcmp(s, text, len) == 0)
            return s;
        if (beforeFinalLineFeed && std::memcmp(s - 1, text, len) == 0)
            return s - 1;
        return nullptr;
    }
    return searchSkip(beforeFinalLineFeed ? s - 1 : s, end);
}

const char* rxString::FbmInstr(const rxString& in) const {
    return FbmInstr(in.getText(), in.getText() + in.getLen());
}

const char* rxString::ninstr(const char* begin, const char* end) const {
    if (length_ < 1)
        return begin;
    if (!begin || !end || end < begin)
        return nullptr;
    const void* found = memmem(begin, static_cast<size_t>(end - begin), getText(), static_cast<size_t>(length_));
    return static_cast<const char*>(found);
}

} // namespace qor

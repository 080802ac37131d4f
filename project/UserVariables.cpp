// The $(NAME) table: hashing, the value-length order, expansion and substitution.
#include "project/UserVariables.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

namespace {

// An expansion that makes more replacements than this is refused, so that a value holding many
// references to values that hold many references cannot keep the IDE busy.
constexpr int MaxReplacements = 4096;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Gives the position of the first match at or after `from`, or npos. `from` must not exceed the
// text's length; SubstituteVariables keeps to this through its loop condition.
size_t FindIgnoringCase(const std::string& text, const std::string& what, size_t from) {
    auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), what.begin(), what.end(),
                             [](char a, char b) { return AsciiToLower(a) == AsciiToLower(b); });
    return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

std::string Reference(std::string_view name) {
    return "$(" + std::string(name) + ")";
}

} // namespace

size_t UserVariables::Bucket(std::string_view name) {
    if (name.empty())
        return 0;
    // Clearing bit 0x20 folds the case of ASCII letters, so "ab" and "AB" both reach 0x08200042
    // and bucket 14. Some other characters fold together too, which only lengthens a chain,
    // because Find compares the names themselves.
    uint32_t h = (static_cast<uint32_t>(static_cast<unsigned char>(name[0])) & 0xDFu) << 17;
    for (size_t i = 1; i < name.size(); ++i) {
        h = (h << 4) + (static_cast<unsigned char>(name[i]) & 0xDFu);
        // Keeps h within 28 bits so that the next shift by four loses nothing: the top four bits
        // are mixed in lower down, then cleared.
        if (h & 0xF0000000u)
            h = (h ^ ((h & 0xF0000000u) >> 24)) & 0x0FFFFFFFu;
    }
    return h % BucketCount;
}

const UserVariables::Variable* UserVariables::Find(std::string_view name) const {
    for (const Variable& variable : buckets_[Bucket(name)])
        if (StrEqualNoCase(variable.name, name))
            return &variable;
    return nullptr;
}

void UserVariables::Unlink(const Variable* variable) {
    byLength_.erase(std::find(byLength_.begin(), byLength_.end(), variable));
}

void UserVariables::Set(std::string_view name, std::string_view value, bool stripTrailingSeparator) {
    if (name.empty())
        return;
    if (stripTrailingSeparator && value.size() > 1 && IsSeparator(value.back()))
        value.remove_suffix(1);

    auto& chain = buckets_[Bucket(name)];
    auto before = chain.before_begin();
    for (auto it = chain.begin(); it != chain.end(); before = it, ++it) {
        if (!StrEqualNoCase(it->name, name))
            continue;
        // byLength_ points into the chain's nodes, so the pointer has to go before the node does.
        // The loop must end right after the erase, which invalidates its iterator.
        Unlink(&*it);
        chain.erase_after(before);
        break;
    }
    if (value.empty())
        return;

    chain.push_front(Variable{std::string(name), std::string(value)});
    // A forward_list node keeps its address while others come and go, so byLength_ can hold this
    // pointer.
    const Variable* added = &chain.front();
    // The new value goes before the first strictly shorter one: with lengths 9, 5, 5, 2, another 5
    // lands between the second 5 and the 2.
    auto place = std::find_if(byLength_.begin(), byLength_.end(),
                              [&](const Variable* v) { return v->value.size() < added->value.size(); });
    byLength_.insert(place, added);
}

std::string UserVariables::Get(std::string_view name) const {
    const Variable* variable = Find(name);
    return variable ? variable->value : std::string();
}

void UserVariables::Clear() {
    for (auto& chain : buckets_)
        chain.clear();
    byLength_.clear();
}

// Works on a copy that is stored only at the end, so a failure leaves `text` alone. After each
// replacement the scan resumes at the start of the inserted value, which expands nested references
// before the text behind them; `open` is the stack of values around the scan position.
bool UserVariables::Expand(std::string& text, std::string* error) const {
    // A value inserted by the scan, up to where it ends in the text: references found before
    // that end lie inside it.
    struct Inserted {
        std::string name;
        size_t end;
    };
    const auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return false;
    };

    std::string work = text;
    int replacements = 0;
    int scansWithReplacements = 0;
    bool replaced = true;
    // With A = "(B)", the text "$$(A)" becomes "$(B)\", whose reference starts before the scan
    // position; only another scan from 0 finds it.
    while (replaced) {
        replaced = false;
        std::vector<Inserted> open;
        size_t pos = 0;
        while (pos <= work.size()) {
            size_t p = work.find("$(", pos);
            if (p == std::string::npos)
                break;
            // The nearest ')' closes a reference, so "$(A$(B))" asks for the name "A$(B".
            size_t q = work.find(')', p + 2);
            if (q == std::string::npos)
                break;
            std::string name = work.substr(p + 2, q - p - 2);

            // Values ending at or before p no longer enclose it. Dropping them lets "$(A)$(A)" use
            // one name twice without being taken for recursion.
            while (!open.empty() && open.back().end <= p)
                open.pop_back();
            for (const Inserted& outer : open)
                if (StrEqualNoCase(outer.name, name))
                    return fail("Recursive user variable " + Reference(name));
            if (open.size() >= static_cast<size_t>(MaxNesting) || ++replacements > MaxReplacements)
                return fail("Recursive user variable " + Reference(name));

            const Variable* variable = name.empty() ? nullptr : Find(name);
            std::string value = variable ? variable->value : std::string();
            size_t after = q + 1;
            // With the value "C:\q", both "$(A)x" and "$(A)\x" give "C:\q\x".
            if (after >= work.size() || !IsSeparator(work[after]))
                value += '\\';
            if (work.size() - (after - p) + value.size() > MaxExpandedLength)
                return fail("Expansion of " + Reference(name) + " is too long");

            work.replace(p, after - p, value);
            // Moves the ends of the enclosing values along with the text. With A = "$(B)\x" and B
            // = "C:", A ends at 6; replacing the 4 characters of "$(B)" by 2 moves that end to 4.
            // An end inside the replaced reference moves to the end of the new value.
            for (Inserted& outer : open)
                outer.end = outer.end >= after ? outer.end - (after - p) + value.size() : p + value.size();
            open.push_back({std::move(name), p + (variable ? variable->value.size() : 0)});
            replaced = true;
            pos = p;
        }
        // A fresh scan finds references that an inserted value completed with the text before it.
        if (replaced && ++scansWithReplacements > MaxNesting)
            return fail("Recursive user variable " + Reference(open.empty() ? std::string() : open.back().name));
    }
    text = std::move(work);
    return true;
}

std::string UserVariables::Expanded(const std::string& text) const {
    std::string result = text;
    return Expand(result) ? result : text;
}

// Longest values go first so that the deepest folder wins: with P = "C:\q\p" and Q = "C:\q",
// "C:\q\p\a" becomes "$(P)\a" and not "$(Q)\p\a". Set stores no empty value, so each match has a
// length and the inner loop advances.
int UserVariables::SubstituteVariables(std::string& text) const {
    const std::string original = text;
    int total = 0;
    // Values that hold references can turn back into each other; a walk that still replaces
    // something after this many is such a loop, and the text is given back unchanged.
    for (int walk = 0; walk < MaxNesting; ++walk) {
        bool replaced = false;
        for (const Variable* variable : byLength_) {
            const std::string& value = variable->value;
            const std::string reference = Reference(variable->name);
            size_t pos = 0;
            while (pos + value.size() <= text.size()) {
                size_t p = FindIgnoringCase(text, value, pos);
                if (p == std::string::npos)
                    break;
                size_t e = p + value.size();
                // The value must end at a folder boundary: "C:\q" is replaced in "C:\q\x" but not
                // in "C:\qr\x".
                if (e == text.size() || IsSeparator(text[e])) {
                    text.replace(p, value.size(), reference);
                    ++total;
                    replaced = true;
                    pos = p + reference.size();
                } else {
                    pos = p + 1;
                }
            }
        }
        // Only a walk that changes nothing ends the work, so a text with replacements takes at
        // least two walks.
        if (!replaced)
            return total;
    }
    text = original;
    return 0;
}

} // namespace qor

/*
 * Turns a keyword table into a trie held in one flat integer array and walks it to find the row a
 * text spells. The constructor just keeps the span; the first Match runs Build under a once flag,
 * after which codes_, width_ and nodes_ are only read, so later matches can share them without a
 * lock.
 */
#include "debug/info/TokenTrie.h"

#include "common/TextHelpers.h"

namespace qor {

TokenTrie::TokenTrie(std::span<const TokenRow> rows, bool caseSensitive) : rows_(rows), caseSensitive_(caseSensitive) {}

// Growing nodes_ can move its storage, so callers keep node numbers and slot indexes across this
// call, not references.
int TokenTrie::AddNode() const {
    int node = static_cast<int>(nodes_.size() / static_cast<size_t>(width_));
    nodes_.resize(nodes_.size() + static_cast<size_t>(width_), 0);
    return node;
}

// The first pass numbers the distinct characters, because the node size depends on width_; the
// second inserts the rows. Keywords "ab" and "ac" give a=1, b=2, c=3 and width 4, so node 1 takes
// slots 4 to 7.
void TokenTrie::Build() const {
    int next = 1;
    for (const TokenRow& row : rows_) {
        for (const char* p = row.text; *p != '\0'; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (codes_[c] != 0)
                continue;
            unsigned char upper = static_cast<unsigned char>(AsciiToUpper(*p));
            unsigned char lower = static_cast<unsigned char>(AsciiToLower(*p));
            if (!caseSensitive_ && codes_[upper] != 0) {
                codes_[c] = codes_[upper];
                continue;
            }
            codes_[c] = static_cast<uint8_t>(next);
            if (!caseSensitive_) {
                codes_[upper] = codes_[c];
                codes_[lower] = codes_[c];
            }
            ++next;
        }
    }
    width_ = next;
    AddNode(); // the root
    for (size_t r = 0; r < rows_.size(); ++r) {
        int node = 0;
        for (const char* p = rows_[r].text; *p != '\0'; ++p) {
            size_t slot = static_cast<size_t>(node * width_ + codes_[static_cast<unsigned char>(*p)]);
            if (nodes_[slot] == 0) {
                int child = AddNode();
                nodes_[slot] = child;
            }
            node = nodes_[slot];
        }
        int32_t& end = nodes_[static_cast<size_t>(node * width_)];
        if (end == 0)
            end = static_cast<int32_t>(r) + 1; // the first row of a text wins
    }
}

const TokenRow* TokenTrie::Match(std::string_view text, bool stopAtFirst) const {
    std::call_once(built_, [this] { Build(); });
    int node = 0;
    for (char ch : text) {
        int code = codes_[static_cast<unsigned char>(ch)];
        // Code 0 must stop the walk: slot 0 holds a row number, which would otherwise be followed
        // as a child.
        if (code == 0)
            return nullptr;
        node = nodes_[static_cast<size_t>(node * width_ + code)];
        if (node == 0)
            return nullptr;
        int32_t row = nodes_[static_cast<size_t>(node * width_)];
        if (stopAtFirst && row != 0)
            return &rows_[static_cast<size_t>(row - 1)];
    }
    int32_t row = nodes_[static_cast<size_t>(node * width_)];
    return row != 0 ? &rows_[static_cast<size_t>(row - 1)] : nullptr;
}

} // namespace qor

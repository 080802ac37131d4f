// Matches the keyword a text starts with against a fixed table in one pass over the text's
// characters. The trie is built on the first match, not when the table is handed over, so a
// process-wide matcher costs nothing until a debug file is read.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace qor {

struct TokenRow {
    const char* text;
    int code;
};

class TokenTrie {
public:
    // The rows must outlive the trie. Without case sensitivity both cases of an ASCII letter
    // match alike.
    TokenTrie(std::span<const TokenRow> rows, bool caseSensitive);
    TokenTrie(const TokenTrie&) = delete;
    TokenTrie& operator=(const TokenTrie&) = delete;

    // With stopAtFirst the walk ends at the first keyword completed, whatever follows it;
    // otherwise the whole text must spell a keyword. Null when none matches.
    const TokenRow* Match(std::string_view text, bool stopAtFirst) const;

private:
    void Build() const;
    int AddNode() const;

    std::span<const TokenRow> rows_;
    bool caseSensitive_;
    mutable std::once_flag built_;
    // Character -> code 1..width-1; 0 for a character no keyword holds.
    mutable std::array<uint8_t, 256> codes_{};
    mutable int width_ = 1;
    // Node n occupies [n * width_, (n + 1) * width_): slot 0 is the row index + 1 of a keyword
    // ending there (0: none), slot c the child for character code c (0: none; node 0 is the
    // root and never a child).
    mutable std::vector<int32_t> nodes_;
};

} // namespace qor

// The keyword trie: recognises directive names and instruction mnemonics in time
// proportional to the word's length. Letters match in either case; the character set is
// A-Z, the digits 0, 1, 2 and 4, '.', '$', '%' and '_' — a word with any other character is
// no keyword.
#pragma once
#include "asm/AsmDirective.h"
#include "asm/kyv/KyvInstruction.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qor {

struct KeywordMatch {
    int kind = KeywordKind::None;
    int code = 0;
    bool operator==(const KeywordMatch&) const = default;
};

class KeywordTrie {
public:
    static constexpr int ChildCount = 36;

    struct Node {
        std::array<std::unique_ptr<Node>, ChildCount> children;
        int kind = KeywordKind::None;
        int code = 0;
        const AsmDirective* directive = nullptr;
        std::vector<const Asm16Instruction*> instructions; // in insertion order
    };

    KeywordTrie();
    ~KeywordTrie();
    KeywordTrie(const KeywordTrie&) = delete;
    KeywordTrie& operator=(const KeywordTrie&) = delete;

    // The child slot of a character, or -1 for a character outside the set.
    static int SlotOf(unsigned char c);

    void LoadDirectives(std::span<const AsmDirective> records);
    void LoadInstructions(uint32_t mask, std::span<const Asm16Instruction> records);
    KeywordMatch Lookup(std::string_view word) const;
    // The node of a keyword (for its directive record or instruction list), or null.
    const Node* FindNode(std::string_view word) const;
    void RemoveAll();

private:
    Node* MakePath(std::string_view word);

    std::unique_ptr<Node> root_;
};

} // namespace qor

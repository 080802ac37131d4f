// The keyword trie: recognises directive names and instruction mnemonics in time
// proportional to the word's length. Letters match in either case; the character set is
// A-Z, the digits 0, 1, 2 and 4, '.', '$', '%' and '_' — a word with any other character is
// no keyword.
#pragma once
#include "asm/kyv/front/AsmDirective.h"
#include "asm/kyv/front/KyvInstruction.h"

#include <array>
#include <cstdint>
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
    // Every statement of every pass looks its operation up, most of them two or three letters
    // long: the look-ups are inline, so that a call costs no more than its walk.
    KeywordMatch Lookup(std::string_view word) const {
        const Node* node = FindNode(word);
        if (!node)
            return {};
        return {node->kind, node->code};
    }
    // The node of a keyword (for its directive record or instruction list), or null.
    const Node* FindNode(std::string_view word) const {
        if (word.empty())
            return nullptr;
        const Node* node = root_.get();
        for (unsigned char c : word) {
            node = node->children[Slots[c]].get();
            if (!node)
                return nullptr;
        }
        return node->kind == KeywordKind::None ? nullptr : node;
    }
    void RemoveAll();

private:
    // Every character of every word looked up goes through this table. Slot 0 holds no child:
    // a character outside the set is sent there, so that a look-up tests only for the child.
    static constexpr std::array<uint8_t, 256> Slots = [] {
        std::array<uint8_t, 256> table{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            table[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A' + 1);
            table[static_cast<size_t>(c - 'A' + 'a')] = static_cast<uint8_t>(c - 'A' + 1);
        }
        table['0'] = 27;
        table['1'] = 28;
        table['2'] = 29;
        table['4'] = 31;
        table['.'] = 32;
        table['$'] = 33;
        table['%'] = 34;
        table['_'] = 35;
        return table;
    }();

    Node* MakePath(std::string_view word);

    std::unique_ptr<Node> root_;
};

// The records of a mnemonic that the trie holds (those of its chip class), in table order;
// empty when the word is no mnemonic there.
std::span<const Asm16Instruction* const> Asm16InstructionForms(const KeywordTrie& trie, std::string_view mnemonic);

} // namespace qor

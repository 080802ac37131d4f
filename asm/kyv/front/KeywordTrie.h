// The keyword trie: recognises directive names and instruction mnemonics in time
// proportional to the word's length. Letters match in either case; the character set is
// A-Z, the digits 0, 1, 2 and 4, '.', '$', '%' and '_' — a word with any other character is
// no keyword.
//
// Every assembly loads the trie at its start, some 700 nodes: they lie in one array and name
// their children by index, and a keyword's instruction records lie in one array too, so that the
// trie takes a third of the memory of nodes holding pointers (and a look-up walks less of it).
#pragma once
#include "asm/kyv/front/AsmDirective.h"
#include "asm/kyv/front/KyvInstruction.h"

#include <array>
#include <cstdint>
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
        // Where each child lies among the trie's nodes, in units of NodeUnit bytes from the
        // first; 0, the dead end, for none.
        std::array<uint16_t, ChildCount> children{};
        int kind = KeywordKind::None;
        int code = 0;
        const AsmDirective* directive = nullptr;
        std::span<const Asm16Instruction* const> instructions; // in insertion order
    };

    KeywordTrie();
    ~KeywordTrie();
    KeywordTrie(const KeywordTrie&) = delete;
    KeywordTrie& operator=(const KeywordTrie&) = delete;

    // The child slot of a character, or -1 for a character outside the set.
    static int SlotOf(unsigned char c);

    // A load moves the nodes: a node found before it is not valid after it.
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
        // A missing child leads to the dead end, which leads only to itself and is no keyword:
        // the walk needs no test on its way, and a step is a load and an address.
        const char* const base = reinterpret_cast<const char*>(nodes_.data());
        const Node* node = nodes_.data() + Root;
        for (unsigned char c : word)
            node = reinterpret_cast<const Node*>(base + size_t{node->children[Slots[c]]} * NodeUnit);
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

    // A child's place is its index times the node's size in these units, which an address
    // computation scales by at no cost.
    static constexpr size_t NodeUnit = 8;
    static_assert(sizeof(Node) % NodeUnit == 0);
    static constexpr size_t Root = 1;

    // The index of the word's node, made with the nodes on its way; 0 for an empty word or one
    // with a character outside the set.
    size_t MakePath(std::string_view word);

    std::vector<Node> nodes_; // the dead end, the root, then the others
    // The instruction records of every keyword, a keyword's together, in insertion order.
    std::vector<const Asm16Instruction*> forms_;
};

// The records of a mnemonic that the trie holds (those of its chip class), in table order;
// empty when the word is no mnemonic there.
std::span<const Asm16Instruction* const> Asm16InstructionForms(const KeywordTrie& trie, std::string_view mnemonic);

} // namespace qor

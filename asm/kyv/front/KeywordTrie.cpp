// Keyword trie over the 36-slot character set of directive names and mnemonics.
#include "asm/kyv/front/KeywordTrie.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qor {

// Builds the trie that the inline look-ups walk, starting from two nodes, the dead end 0 and the
// root 1. Both loads turn a word into a node through MakePath and store kind and code there, a
// later load overwriting an earlier one. Records are kept by pointer, so their tables must outlive
// their use here. Instruction spans point into forms_, so LoadInstructions sets them all anew when
// it refills that array.
KeywordTrie::KeywordTrie() : nodes_(Root + 1) {}

KeywordTrie::~KeywordTrie() = default;

int KeywordTrie::SlotOf(unsigned char c) {
    return Slots[c] == 0 ? -1 : Slots[c];
}

size_t KeywordTrie::MakePath(std::string_view word) {
    if (word.empty())
        return 0;
    // The whole word is checked first, so that a bad character leaves no half-made path behind.
    for (unsigned char c : word)
        if (SlotOf(c) < 0)
            return 0;
    constexpr size_t UnitsPerNode = sizeof(Node) / NodeUnit;
    size_t node = Root;
    for (unsigned char c : word) {
        const size_t slot = static_cast<size_t>(SlotOf(c));
        if (nodes_[node].children[slot] == 0) {
            // The tables make some 700 nodes; one beyond the reach of a child's place is a
            // fault of the tables.
            if (nodes_.size() * UnitsPerNode > UINT16_MAX)
                throw std::length_error("the keyword trie has more nodes than its children reach");
            // The size before the append is the new node's index. With nodes of 104 bytes, 13
            // units, node 2 is stored as 26, and 26 / 13 gives 2 again.
            nodes_[node].children[slot] = static_cast<uint16_t>(nodes_.size() * UnitsPerNode);
            nodes_.emplace_back();
        }
        node = nodes_[node].children[slot] / UnitsPerNode;
    }
    return node;
}

void KeywordTrie::LoadDirectives(std::span<const AsmDirective> records) {
    for (const AsmDirective& record : records) {
        const size_t index = MakePath(record.name);
        if (index == 0)
            continue;
        Node& node = nodes_[index];
        node.kind = record.kind;
        node.code = record.code;
        node.directive = &record;
    }
    // Loaded once per assembly and kept to its end: the room the growth left is given back.
    nodes_.shrink_to_fit();
}

void KeywordTrie::LoadInstructions(uint32_t mask, std::span<const Asm16Instruction> records) {
    // Every keyword's records, those of earlier loads first, then laid out a keyword's together.
    std::vector<std::pair<size_t, const Asm16Instruction*>> forms;
    for (size_t index = 0; index < nodes_.size(); ++index)
        for (const Asm16Instruction* record : nodes_[index].instructions)
            forms.emplace_back(index, record);
    for (const Asm16Instruction& record : records) {
        if ((record.targetMask & mask) == 0)
            continue;
        const size_t index =
            MakePath(std::string_view(record.mnemonic, strnlen(record.mnemonic, sizeof record.mnemonic)));
        if (index == 0)
            continue;
        nodes_[index].kind = KeywordKind::Instruction;
        nodes_[index].code = static_cast<int>(record.id);
        forms.emplace_back(index, &record);
    }
    // The sort must be stable to keep a keyword's records in load order.
    std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    forms_.clear();
    forms_.reserve(forms.size());
    for (const auto& form : forms)
        forms_.push_back(form.second);
    forms_.shrink_to_fit();
    // Spans are made only now, as filling or shrinking forms_ may move it. Nodes 5, 5, 9 give one
    // span of two records and one of one.
    for (size_t first = 0; first < forms.size();) {
        size_t end = first + 1;
        while (end < forms.size() && forms[end].first == forms[first].first)
            ++end;
        nodes_[forms[first].first].instructions = std::span(forms_).subspan(first, end - first);
        first = end;
    }
    nodes_.shrink_to_fit();
}

void KeywordTrie::RemoveAll() {
    // Fresh nodes also drop the spans into forms_, which is emptied next.
    nodes_.assign(Root + 1, Node{});
    forms_.clear();
}

std::span<const Asm16Instruction* const> Asm16InstructionForms(const KeywordTrie& trie, std::string_view mnemonic) {
    const KeywordTrie::Node* node = trie.FindNode(mnemonic);
    if (!node || node->kind != KeywordKind::Instruction)
        return {};
    return node->instructions;
}

} // namespace qor

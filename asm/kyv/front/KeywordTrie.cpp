// Keyword trie over the 36-slot character set of directive names and mnemonics.
#include "asm/kyv/front/KeywordTrie.h"

#include <cstdint>
#include <cstring>

namespace qor {

KeywordTrie::KeywordTrie() : root_(std::make_unique<Node>()) {}

KeywordTrie::~KeywordTrie() = default;

int KeywordTrie::SlotOf(unsigned char c) {
    return Slots[c] == 0 ? -1 : Slots[c];
}

KeywordTrie::Node* KeywordTrie::MakePath(std::string_view word) {
    for (unsigned char c : word)
        if (SlotOf(c) < 0)
            return nullptr;
    Node* node = root_.get();
    for (unsigned char c : word) {
        auto& child = node->children[static_cast<size_t>(SlotOf(c))];
        if (!child)
            child = std::make_unique<Node>();
        node = child.get();
    }
    return node;
}

void KeywordTrie::LoadDirectives(std::span<const AsmDirective> records) {
    for (const AsmDirective& record : records) {
        Node* node = MakePath(record.name);
        if (!node)
            continue;
        node->kind = record.kind;
        node->code = record.code;
        node->directive = &record;
    }
}

void KeywordTrie::LoadInstructions(uint32_t mask, std::span<const Asm16Instruction> records) {
    for (const Asm16Instruction& record : records) {
        if ((record.targetMask & mask) == 0)
            continue;
        Node* node = MakePath(std::string_view(record.mnemonic, strnlen(record.mnemonic, sizeof record.mnemonic)));
        if (!node)
            continue;
        node->kind = KeywordKind::Instruction;
        node->code = static_cast<int>(record.id);
        node->instructions.push_back(&record);
    }
}

void KeywordTrie::RemoveAll() {
    // Node depth is bounded by the longest keyword, so freeing recurses only shallowly.
    root_ = std::make_unique<Node>();
}

std::span<const Asm16Instruction* const> Asm16InstructionForms(const KeywordTrie& trie, std::string_view mnemonic) {
    const KeywordTrie::Node* node = trie.FindNode(mnemonic);
    if (!node || node->kind != KeywordKind::Instruction)
        return {};
    return node->instructions;
}

} // namespace qor

// Character strings in target memory: one character per word in its low byte for 2-byte
// characters, two to a word (low byte first) for 1-byte characters and "tagCHAR2" structures.
// The read is bounded by the characters the caller can show, so a string without its zero
// never reads on through memory.
#include "debug/expr/TargetValue.h"

#include <cstring>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// The character type of a string, or of an array of them.
const BaseType* CharacterType(const BaseType* type) {
    const BaseType* t = dbginfo::SkipConstTypes(type);
    return t != nullptr && t->Kind() == TypeKind::Array ? dbginfo::SkipConstTypes(t->Base()) : t;
}

// Characters per word, 0 for a type that is no character.
int CharactersPerWord(const BaseType* t) {
    if (t == nullptr)
        return 0;
    if (t->Kind() == TypeKind::Scalar && t->SizeInBytes() == 2)
        return 1;
    if (t->Kind() == TypeKind::Scalar && t->SizeInBytes() == 1)
        return 2;
    if (t->Kind() == TypeKind::StructUnion && t->TagName() != nullptr && std::strcmp(t->TagName(), "tagCHAR2") == 0)
        return 2;
    return 0;
}

} // namespace

bool EscapeTargetCharacter(std::string& text, uint8_t character) {
    switch (character) {
    case '\t':
        text += "\\t";
        return true;
    case '\n':
        text += "\\n";
        return true;
    case '\r':
        text += "\\r";
        return true;
    default:
        if (character < 32 || character > 127)
            return false;
        text += static_cast<char>(character);
        return true;
    }
}

bool TargetValue::ReadString(std::string& text, int maximum, int count) const {
    text.clear();
    const BaseType* character = CharacterType(location_.type);
    const int perWord = CharactersPerWord(character);
    if (perWord == 0 || count == 0)
        return false;
    // 1-byte characters count one element each; a tagCHAR2 is one element of two.
    const bool countWords = perWord == 1 || character->Kind() != TypeKind::Scalar;
    const bool byteCharacters = perWord == 2 && !countWords;
    int units = maximum;
    int left = count;
    // An indexed character starts in the middle of its word.
    bool skipLow = location_.lane == TargetLocation::ByteLane::High;
    for (uint32_t word = 0;; ++word) {
        TargetValue at(target_, location_, offset_ + word);
        uint32_t address = 0;
        const LocationKind kind = at.ResolveAddress(address);
        uint32_t value = 0;
        if (kind == LocationKind::Invalid || !ReadResolved(kind, address, 2, false, value))
            return false;
        for (int index = skipLow ? 1 : 0; index < perWord; ++index) {
            const auto byte = static_cast<uint8_t>(value >> (8 * index));
            if (byte == 0)
                return !text.empty();
            if (units <= 1) {
                text += "...";
                return true;
            }
            if (!EscapeTargetCharacter(text, byte))
                return false;
            --units;
            if (byteCharacters && left > 0 && --left == 0)
                return !text.empty();
        }
        skipLow = false;
        if (countWords && left > 0 && --left == 0)
            return !text.empty();
    }
}

} // namespace qor

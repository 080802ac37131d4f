// Matching one pattern field: literals, bound text and inverted conditional jumps.
#include "optimiser/PatternField.h"

#include <utility>

namespace qor {

// Tells whether a text fits one pattern field; "!" fields go through the pair lookup, which
// decides both which jumps are accepted and what text gets bound.
std::string_view InverseConditionalJump(std::string_view mnemonic) {
    static constexpr std::pair<std::string_view, std::string_view> Pairs[] = {
        {"JB", "JAE"}, {"JC", "JNC"}, {"JZ", "JNZ"}, {"JE", "JNE"}, {"JS", "JNS"},
    };
    for (const auto& [jump, inverse] : Pairs) {
        if (mnemonic == jump)
            return inverse;
        if (mnemonic == inverse)
            return jump;
    }
    return {};
}

bool MatchPatternField(std::string_view text, unsigned char variable, std::string_view pattern,
                       PatternBindings& bindings) {
    if (variable == 0)
        return text.empty();
    std::string_view value;
    if (pattern.starts_with('!')) {
        value = InverseConditionalJump(text);
        if (value.empty())
            return false;
    } else if (pattern.starts_with('%')) {
        value = text;
    } else {
        return text == pattern;
    }
    // A mismatch in a later field does not undo this binding, so bindings must be reset before
    // each attempt. With "!", JZ binds JNZ, and the next use needs JZ again.
    std::optional<std::string>& bound = bindings[variable];
    if (!bound) {
        bound = std::string(value);
        return true;
    }
    return *bound == value;
}

} // namespace qor

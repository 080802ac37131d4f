// One field of a peephole pattern matched against one field of a line, with the pattern's
// variables bound on first use and compared on every later use.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// The values bound to the pattern variables of one match attempt, indexed by the variable byte.
using PatternBindings = std::array<std::optional<std::string>, 256>;

// Variable 0 matches only an empty text. A pattern "!..." matches a conditional jump and binds
// its inverse; "%..." binds the text itself; any other pattern must equal the text and binds
// nothing. A bound variable matches only the value it already holds.
bool MatchPatternField(std::string_view text, unsigned char variable, std::string_view pattern,
                       PatternBindings& bindings);

// The inverse of a conditional jump mnemonic (JZ for JNZ, JAE for JB, ...); empty for any other.
std::string_view InverseConditionalJump(std::string_view mnemonic);

} // namespace qor

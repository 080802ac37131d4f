// The build-time expression language: integer conditions over the build symbols, as "$VARIANT"
// lines and the variant conditions of library modules write them ("BOARD==2",
// "_TARGET_IC==C2??", "!_QORLAN_DEBUG"). Values are signed 32-bit and wrap around; variables are
// the names of a BuildDefines table, read from their value text each time they are used.
//
// An expression is prepared once before it is evaluated: strings become quoted runs of hex digit
// pairs and every two-character operator becomes one character, so that the evaluator splits the
// text at single operator characters.
#pragma once
#include "buildsys/BuildDefines.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qor {

// Receives each error of an evaluation once, as the text the user sees behind "VARIANT: ".
using ExpressionErrorSink = std::function<void(const std::string& message)>;

// Strings to quoted hex pairs, ';' ends the text, operators to their codes, blanks removed.
// False when a string is not closed, holds an unknown escape or an escape of 256 or more; the
// text is prepared all the same.
bool PrepareBuildExpression(std::string& text);

// The greatest position of any of the characters in the text, or -1.
int RightmostOperator(std::string_view text, std::string_view operators);

// Whether the whole text is one of the number forms: a quoted hex string of 1 to 4 bytes, 0x
// hex, hex with an H suffix behind a leading digit, signed decimal, a decimal fraction read as
// fixed point with 23 fraction bits, or a chip code (four hex digits beginning with a letter).
// The value is set only for true.
bool ParseBuildNumber(std::string_view text, int32_t& value);

// The value of a symbol: 1 for a symbol without value, else its value text read as a number.
// Reports an undefined name or a value text that is no number (the value is then 0) and gives
// false. valueText, when given, receives the symbol's value text.
bool LookupBuildVariable(std::string_view name, int32_t& value, std::string* valueText, const BuildDefines& table,
                         const ExpressionErrorSink& report);

// Whether the value text of the symbol has the pattern's length and matches it character by
// character, '?' matching any character.
bool MatchVariablePattern(std::string_view name, std::string_view pattern, const BuildDefines& table,
                          const ExpressionErrorSink& report);

// Evaluates the expression; false when it cannot be evaluated (every such failure but a '~' or
// '!' in the middle of an operand has been reported). The value is 0 after a failure.
bool EvaluateBuildExpression(std::string_view text, int32_t& value, const BuildDefines& table,
                             const ExpressionErrorSink& report);

} // namespace qor

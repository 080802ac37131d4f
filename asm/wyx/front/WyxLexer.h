// The Wyx assembler's front end: every line, in preprocessing, in both passes, in macro
// expansion and in expression evaluation, is first rewritten into internal statement text:
// the line marker and the comment removed, tabs and runs of blanks reduced to single blanks,
// strings as quoted hex-pair literals, "<<" ">>" "<=" ">=" "!=" "&&" "||" "%%" as operator
// codes and "==" as '=', a unary minus as 0xCB, a call's argument list as 0xC9 arg 0xCD arg
// 0xCA. The result has the shape label, blank, opcode, blank, operands without blanks (a line
// without label begins with a blank); a directive line begins with its directive word.
#pragma once
#include "asm/wyx/front/WyxAssemblerState.h"
#include "asm/wyx/front/WyxDiagnosticSink.h"

#include <string>
#include <string_view>

namespace qor {

// Call argument lists nested deeper than this are left unlexed with a pending message, so that
// no source line can exhaust the stack.
inline constexpr int MaxCallNesting = 100;

// True for ',' '+' '-' '~' '!' '*' '/' '<' '>' '=' '&' '^' '|' and the codes 0xC0-0xC8,
// 0xCB and 0xCC: the characters that end a name or number.
bool IsOperatorChar(char c);
// True when the text is exactly that one character.
bool IsSingleChar(std::string_view text, char c);

// Rewrites the line into internal statement text. With noStrings, quote characters become
// single quotes and the characters between them stay code (the evaluator's re-lexing). False
// when a message was left pending; the line is rewritten all the same.
bool LexLine(WyxAssemblerState& state, std::string& line, bool noStrings);
// The upper-cased statement text used by the passes; empty for a line that begins with ';'.
// A lexer problem is reported as a level-3 warning while the source is preprocessed only, so
// that each problem is reported once.
std::string PrepareLine(WyxAssemblerState& state, WyxDiagnosticSink& reports, const WyxSourceLocation& at,
                        std::string_view line, bool noStrings);

} // namespace qor

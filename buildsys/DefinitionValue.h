// The value of a user definition in the prepared form the build's expression readers take as
// operands, and the blank-separated fields of a line.
//
// Definition values come from the project settings and from user-variables files. The readers
// behind them know only the internal line text: strings as quoted runs of hex digit pairs and
// operators as single code bytes (common/OperatorBytes.h). Rewriting once here keeps every
// reader free of quoting and escape rules.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// Rewrites the value in place: strings become quoted hex pairs (C escapes understood, an
// unclosed string closed at the end), two-character operators and "->" become code bytes, blanks
// go, and the unary '-', '&', '*' and the remainder '%' get codes of their own. ';' is ordinary
// text. Never refuses a value.
void EncodeDefinitionValue(std::string& value);

// The first four blank-separated fields of the text; consecutive blanks give empty fields and
// text after the fourth field is ignored. Fields the text does not reach are empty.
void SplitThreeFields(std::string_view text, std::string& first, std::string& second, std::string& third,
                      std::string& fourth);

} // namespace qor

// The texts the debug bar's fields must show whole, so that the bar can size each field to its
// widest text in the field's own font: a register field's value in every format whose text has a
// bounded length (a Float can run to forty digits and scrolls instead), the words of the hex
// fields, and the unknown-value texts.
#pragma once
#include "debugviews/RegisterField.h"

#include <string>
#include <vector>

namespace qor {

// What a register field shows for a register that could not be read: a question mark for each
// hexadecimal digit of the field, so that the field's own width holds it.
std::string UnknownRegisterText(int bits);

// The texts of a register field in its single look (the even Kyv fields) or its only look.
std::vector<std::string> RegisterFieldTexts(const RegisterField& field);
// The texts of an even Kyv field in its pair look (32 bits over its partner's row).
std::vector<std::string> PairLookTexts(const RegisterField& field);

// The texts of the bar's other edits (IP, SP, DP0, DP1, XSP, BP, the Wyx IP and Base, the
// synthesis values) and of the slot combo; empty for an id that is none of them.
std::vector<std::string> HexFieldTexts(int id);

} // namespace qor

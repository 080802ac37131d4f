// The functions and word tables of one compiler-output or optimised text, as the meaning check
// runs them: each function from its ".dbfunc" to its ".dbend" (or the next function or area),
// with the words it returns in registers, and the labelled runs of DW words outside functions
// (the switches' jump tables), wherever the writer put them.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace qor::test {

struct TextFunction {
    std::string name;
    // Words returned in registers (the ".dbfunc" type): R0 for 1, R0 and R1 for 2.
    int returnKind = 1;
    // The code lines from the function's label on: labels, instructions and the data word behind
    // an emulated extended call; directives and comments are left out.
    std::vector<std::string> lines;
};

struct TextUnit {
    std::vector<TextFunction> functions;
    // A table's label and its words' operand texts.
    std::map<std::string, std::vector<std::string>> tables;
};

TextUnit ReadTextUnit(const std::vector<std::string>& text);

// The function of that name; null when the text has none.
const TextFunction* FindFunction(const TextUnit& unit, const std::string& name);

} // namespace qor::test

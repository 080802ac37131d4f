// A generator of compiler output for the meaning check: files of one to three C functions in the
// shape the C compiler writes them (".dbfunc", the label, the frame comments of parameters and
// locals, SXSP, ".dbline" with the C text, XRET with the parameter words), whose statements load
// and store statics through the index registers R1-R3 (several at once), locals declared in
// ascending order or from BP-1 downward, parameters and pointer parameters, locals through their
// address, 32-bit values in register pairs (both word orders), call stack-interface and
// register-interface functions with pushed arguments, and nest ifs (signed "<" and "<=" in the
// compiler's sequences too, either operand register on the left, under C comments that say the
// same, the other operator, both or neither), counted loops (down to 0 in a register or a byte
// register too), chars tested in byte registers, the timer intrinsics' values in arithmetic, and
// switches through jump tables; the labels where paths join carry every prefix ("L", "LL", "J",
// and the "X" joins of the compiler's and hand-written code). Among them the small redundancies the peephole tables
// take out: a variable loaded from where it was just stored, a zero test by CPI, a conditional jump over an
// unconditional one, an array element loaded over the R1 that addresses it, a mask after a logical shift, a shift by a
// constant count looped one bit at a time, a division by a power of two through the library's routine. Every function
// returns for every input.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor::test {

struct GeneratedFile {
    std::vector<std::string> text;
    // Argument words of each stack-interface callee.
    std::map<std::string, int> calleeWords;
    // The register-interface callees: plain name and the name with its register sets, as a
    // library would define them.
    std::map<std::string, std::string> registerCallees;
    // Per function: the frame offsets of pointer parameters and the static buffer each points into.
    std::map<std::string, std::map<int, std::string>> pointerParameters;
};

GeneratedFile GenerateCompilerOutput(uint64_t seed);

} // namespace qor::test

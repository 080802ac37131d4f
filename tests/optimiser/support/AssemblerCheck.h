// The Kyv assembler's verdict on a text, as the build's assemble step gives it for compiler
// output: shared by the test bench and the meaning batch, which both hold every optimised text to
// assembling clean.
#pragma once
#include <string>
#include <vector>

namespace qor::test {

// The assembler's messages for the text (empty when it assembles clean); scratchFolder (ending in
// '/') takes the listing and the object.
// chip: the chip class the text is assembled for; trace: trace code is generated (the marked trace
// calls of C code are expanded).
std::vector<std::string> AssemblerMessages(const std::string& scratchFolder, const std::string& fileName,
                                           const std::vector<std::string>& text, const std::string& chip = "QORA420",
                                           bool trace = false);

} // namespace qor::test

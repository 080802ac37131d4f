// Lines the language features add to the expanded source while it is preprocessed: the names
// they need an EXTRN line for, the lines of an expansion, and the statement they replace.
#include "asm/kyv/CAsm16.h"

namespace qor {

void CAsm16::AddExternName(const std::string& name) {
    for (const std::string& entry : externNames_)
        if (entry == name)
            return;
    externNames_.push_back(name);
}

void CAsm16::AddExpansionLine(const std::string& text, int32_t lineNumber) {
    AsmSourceLine& line = lines_.AddLine(text);
    line.generated = true;
    line.fileLine = lineNumber;
    outputIndex_ = static_cast<int32_t>(lines_.Count()) - 1;
}

void CAsm16::DisableLineAt(int32_t index) {
    lineIndex_ = index;
    DisableOutputLine();
}

} // namespace qor

// Lines the preprocessor and the language features add to the expanded source while it is
// preprocessed: generated lines, the names they need an EXTRN line for, the lines of an
// expansion, and the statements they replace (disabled, so the listing still shows them).
#include "asm/kyv/KyvPreprocessor.h"

#include "asm/kyv/CAsm16.h"

namespace qor {

AsmSourceLine& KyvPreprocessor::WriteGeneratedLine(const std::string& text, int32_t lineNumber) {
    std::string tabbed = text;
    for (char& c : tabbed)
        if (c == ' ')
            c = '\t';
    AsmSourceLine& line = expanded_.AddLine(tabbed);
    line.generated = true;
    line.fileLine = lineNumber;
    outputIndex_ = static_cast<int32_t>(expanded_.Count()) - 1;
    return line;
}

void KyvPreprocessor::DisableOutputLine() {
    AsmSourcefile& lines = expanded_;
    const int32_t index = run_.lineIndex;
    if (index < 0 || static_cast<size_t>(index) >= lines.Count())
        return;
    AsmSourceLine& line = lines[static_cast<size_t>(index)];
    if (line.directive)
        return;
    line.PrependChar('$');
    line.directive = true;
}

void KyvPreprocessor::AddExternName(const std::string& name) {
    for (const std::string& entry : externNames_)
        if (entry == name)
            return;
    externNames_.push_back(name);
}

void KyvPreprocessor::AddExpansionLine(const std::string& text, int32_t lineNumber) {
    AsmSourcefile& lines = expanded_;
    AsmSourceLine& line = lines.AddLine(text);
    line.generated = true;
    line.fileLine = lineNumber;
    outputIndex_ = static_cast<int32_t>(lines.Count()) - 1;
}

void KyvPreprocessor::DisableLineAt(int32_t index) {
    run_.lineIndex = index;
    DisableOutputLine();
}

} // namespace qor

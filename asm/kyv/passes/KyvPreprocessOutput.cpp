// Lines the preprocessor and the language features add to the expanded source while it is
// preprocessed: generated lines, the names they need an EXTRN line for, the lines of an
// expansion, and the statements they replace (disabled, so the listing still shows them).
#include "asm/kyv/passes/KyvPreprocessOutput.h"

#include "common/AsmSourcefile.h"

namespace qor {

void KyvPreprocessOutput::Reset() {
    outputIndex_ = -1;
    statementLine_ = -1;
    externNames_.clear();
    retSeen_ = false;
}

void KyvPreprocessOutput::FollowLastLine() {
    outputIndex_ = static_cast<int32_t>(expanded_.Count()) - 1;
}

AsmSourceLine& KyvPreprocessOutput::WriteGeneratedLine(const std::string& text, int32_t lineNumber) {
    std::string tabbed = text;
    for (char& c : tabbed)
        if (c == ' ')
            c = '\t';
    AsmSourceLine& line = expanded_.AddLine(tabbed);
    line.generated = true;
    line.fileLine = lineNumber;
    FollowLastLine();
    return line;
}

int32_t KyvPreprocessOutput::CopySkippedRun(const AsmSourcefile& input, int32_t index) {
    const size_t first = static_cast<size_t>(index);
    const size_t count = input.Count();
    size_t end = first;
    while (end < count && SkippedLineRuns::Holds(input[end]) &&
           (end == first || int64_t{input[end].fileLine} == int64_t{input[end - 1].fileLine} + 1))
        ++end;
    if (end - first < SkippedLineRuns::MinLines)
        return index - 1;
    expanded_.AddSkippedRun(input, first, end - first);
    FollowLastLine();
    return static_cast<int32_t>(end) - 1;
}

void KyvPreprocessOutput::DisableOutputLine() {
    const int32_t index = statementLine_;
    if (index < 0 || static_cast<size_t>(index) >= expanded_.Count())
        return;
    AsmSourceLine& line = expanded_[static_cast<size_t>(index)];
    if (line.directive)
        return;
    line.PrependChar('$');
    line.directive = true;
}

void KyvPreprocessOutput::AddExternName(const std::string& name) {
    for (const std::string& entry : externNames_)
        if (entry == name)
            return;
    externNames_.push_back(name);
}

void KyvPreprocessOutput::AddExpansionLine(const std::string& text, int32_t lineNumber) {
    AsmSourceLine& line = expanded_.AddLine(text);
    line.generated = true;
    line.fileLine = lineNumber;
    FollowLastLine();
}

void KyvPreprocessOutput::DisableLineAt(int32_t index) {
    statementLine_ = index;
    DisableOutputLine();
}

} // namespace qor

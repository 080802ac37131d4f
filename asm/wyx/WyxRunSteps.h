// The steps the Wyx assembler's run takes through its language: the frame (CAsm24::Assemble)
// calls them here rather than on the preprocessor and the passes directly, so that a test can
// replace any of them with a script of its own (CAsm24::SetRunSteps). The default bodies do the
// assembler's own work.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

class CAsm24;

class WyxRunSteps {
public:
    explicit WyxRunSteps(CAsm24& assembler) : a_(assembler) {}
    virtual ~WyxRunSteps() = default;
    WyxRunSteps(const WyxRunSteps&) = delete;
    WyxRunSteps& operator=(const WyxRunSteps&) = delete;

    // Writes the line array from the source lines, each line with its file and line items.
    virtual void Preprocess(const std::string& fileName);
    virtual void Pass1Line(int32_t lineIndex);
    virtual void Pass2Line(int32_t lineIndex);

protected:
    CAsm24& Assembler() { return a_; }

private:
    CAsm24& a_;
};

} // namespace qor

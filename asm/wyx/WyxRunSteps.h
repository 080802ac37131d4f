// The steps the Wyx assembler's run takes through its language: the frame (CAsm24::Assemble)
// calls them here rather than on the preprocessor and the passes directly, so that a test can
// replace any of them with a script of its own (CAsm24::SetRunSteps). The default bodies do the
// assembler's own work.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

class CAsm24;
class WyxPass1;
class WyxPass2;
class WyxPreprocessor;

// The parts the steps drive, as the assembler hands them out (CAsm24::StepParts). The
// assembler itself is passed on for the steps a test installs, which reach it; the assembler's
// own steps do not.
struct WyxStepParts {
    CAsm24& assembler;
    WyxPreprocessor& preprocessor;
    WyxPass1& pass1;
    WyxPass2& pass2;
};

class WyxRunSteps {
public:
    explicit WyxRunSteps(const WyxStepParts& parts)
        : a_(parts.assembler), preprocessor_(parts.preprocessor), pass1_(parts.pass1), pass2_(parts.pass2) {}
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
    WyxPreprocessor& preprocessor_;
    WyxPass1& pass1_;
    WyxPass2& pass2_;
};

} // namespace qor

// The steps the Kyv assembler's run takes through its language: the frame (CAsm16::Build)
// and the passes call them here rather than on CAsm16 itself, so that a test can replace any
// of them with a script of its own (CAsm16::SetRunSteps) and drive the frame's order,
// repetition and reporting without the language features behind them. The default bodies do
// the assembler's own work.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

struct KyvPassPosition;
class KyvExpressionEvaluator;
class KyvJumpFixes;
class KyvObjectWriter;
class KyvPass1;
class KyvPass2;
class KyvPreprocessor;
class KyvSegments;
class AsmSourceLine;
class AsmSourcefile;
class AsmValue;
class CAsm16;
struct PreprocessStatement;
struct SegmentTarget;

// The parts the steps drive, as the assembler hands them out (CAsm16::StepParts). The
// assembler itself is passed on for the steps a test installs, which reach it; the assembler's
// own steps do not.
struct KyvStepParts {
    CAsm16& assembler;
    KyvPassPosition& position;
    KyvExpressionEvaluator& evaluator;
    KyvSegments& segments;
    KyvPreprocessor& preprocessor;
    KyvPass1& pass1;
    KyvPass2& pass2;
    KyvObjectWriter& objectWriter;
    const KyvJumpFixes& persistentJumpFixes;
};

class KyvRunSteps {
public:
    explicit KyvRunSteps(const KyvStepParts& parts);
    virtual ~KyvRunSteps() = default;
    KyvRunSteps(const KyvRunSteps&) = delete;
    KyvRunSteps& operator=(const KyvRunSteps&) = delete;

    // Expands the source into the line array.
    virtual void Preprocess(AsmSourcefile& source, const std::string& fileName);
    // Defines and sizes one statement; nonzero when it takes its long form.
    virtual int Pass1Line(int32_t lineIndex);
    // Emits the words, object records and listing lines of one statement.
    virtual void Pass2Line(int32_t lineIndex);
    // Between the passes and after pass 2: the frame is at the location.
    virtual void WriteObjectHeader(const KyvSourceLocation& at);
    virtual void FinishObject(const KyvSourceLocation& at);
    virtual void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to);
    // Evaluates an expression of the internal statement text for the statement at the location.
    virtual bool EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& value,
                                    uint32_t& flags);
    // The jump fixer may replace a line before it is written; true when it did.
    virtual bool FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement);
    // Whether FixJumpLine may take a line over: while it may not, a line no other feature acts
    // on is copied without being offered to it.
    virtual bool FixesJumps();

protected:
    CAsm16& Assembler() { return a_; }

private:
    CAsm16& a_;
    KyvPassPosition& position_;
    KyvExpressionEvaluator& evaluator_;
    KyvSegments& segments_;
    KyvPreprocessor& preprocessor_;
    KyvPass1& pass1_;
    KyvPass2& pass2_;
    KyvObjectWriter& objectWriter_;
    const KyvJumpFixes& persistentJumpFixes_;
};

} // namespace qor

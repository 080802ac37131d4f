// The C-support pseudo-instructions (XPUSH, XPOP, SXSP, XPUSHI, XCALL, LXS, STXS, UMUL, XRET)
// on chip classes that do not execute them: the preprocessor hands every statement here, and
// each C-support statement is replaced by ordinary instructions and calls of the C run-time
// library's routines; every other statement only updates the register tracking that the
// expansions use to find scratch registers. The state is kept over the runs of the jump-fix
// repetition.
#pragma once
#include "asm/kyv/front/KyvRegisterTracking.h"
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class KyvDiagnostics;
class AsmSourcefile;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class KeywordTrie;
class KyvEncoder;
class KyvPreprocessOutput;
struct KyvRunParts;
struct LocalVariableTable;
class AsmSourceLine;
class KyvOperandValues;
struct PreprocessStatement;

class KyvCSupport {
public:
    KyvCSupport(const KyvRunParts& parts, KyvOperandValues& values, KyvPreprocessOutput& output,
                const LocalVariableTable& locals, KyvEncoder& encoder);

    // The statement written at outputIndex of the expanded source: true when it was expanded
    // here (the preprocessor goes no further with it).
    bool Expand(const PreprocessStatement& statement, int32_t outputIndex);
    // Replaces every piece of the text between ( ) [ ] : + - & | ^ > < = # that equals name;
    // returns how many were replaced.
    static int ReplaceIdentifier(std::string& text, std::string_view name, std::string_view replacement);

    const KyvRegisterTracking& Registers() const { return registers_; }
    KyvRegisterTracking& Registers() { return registers_; }

private:
    // 1 when the statement was expanded here, 0 otherwise; lineNumber is the source line's.
    int Emulate(const KyvSourceLocation& at, const PreprocessStatement& statement, int32_t lineNumber);
    // LXS (load) and STXS: the frame access through a base register near BP.
    int ExpandFrameAccess(const KyvSourceLocation& at, bool load, const std::string& op1, const std::string& op2,
                          int32_t lineNumber);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    const KeywordTrie& keywords_;
    KyvPreprocessOutput& output_;
    const LocalVariableTable& locals_;
    KyvEncoder& encoder_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvRegisterTracking registers_;
    // XPUSHI $+6 pushes a numbered label instead, placed after the next RJMP.
    bool returnLabelPending_ = false;
    int32_t returnLabelCounter_ = 0;
};

} // namespace qor

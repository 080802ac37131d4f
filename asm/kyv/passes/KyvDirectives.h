// The '$' directives that change how the rest of the source is assembled: warning and macro
// debug levels, list control of conditionals, module name, options, the AES key and regions,
// the target, case sensitivity, jump fixing, the old syntax, the XDATA page and the
// link order. Each works on the assembler's state for the rest of the run.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct Asm16Options;
class KyvDiagnostics;
class AsmSourcefile;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class AsmSourceLine;
class KeywordTrie;
class KyvPreprocessOutput;
class KyvConditionals;
struct KyvRunInputs;
struct KyvRunParts;
struct PreprocessStatement;

class KyvDirectives {
public:
    KyvDirectives(const KyvRunParts& parts, KyvPreprocessOutput& output, KyvConditionals& conditionals);

    // The directive the statement's label names, reporting at the statement's location, at;
    // false when the preprocessor call must end at once.
    bool Run(const KyvSourceLocation& at, const PreprocessStatement& statement, const AsmSourceLine& line,
             int32_t lineNumber);
    // The output name the source gave with $NAME, as written; empty when it gave none.
    const std::string& ModuleName() const { return moduleName_; }
    void Reset();

private:
    void RunTarget(const KyvSourceLocation& at, const PreprocessStatement& statement);
    // The key is taken out of the statement's line.
    void RunAesKey(const KyvSourceLocation& at);
    void RunAesRegion(const KyvSourceLocation& at, const std::string& argument, int32_t lineNumber);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    Asm16Options& options_;
    KyvRunInputs& inputs_;
    KeywordTrie& keywords_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvPreprocessOutput& output_;
    KyvConditionals& conditionals_;
    std::string moduleName_;
    std::string targetText_;
};

} // namespace qor

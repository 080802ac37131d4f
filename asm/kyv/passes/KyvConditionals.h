// Conditional assembly and loops of the Kyv preprocessor. A conditional block is collected
// whole: the lines of the taken branch unchanged (a nested preprocessor call then reads them),
// the others as comments with the conditional flag, so the listing shows what was left out.
// A $DO ... $LOOP loop moves the preprocessor's line index back to its $DO while the condition
// holds, at most MaxLoopIterations times.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

class AsmSourcefile;
class KeywordTrie;
class KyvDefinedNames;
class KyvDiagnosticSink;
class KyvOperandValues;
class PreprocessScope;
struct LoopStack;
struct PreprocessStatement;

class KyvConditionals {
public:
    // Conditions evaluate through values (and names, for $IFDEF); the lines of a block are
    // scanned for the keywords that open, switch and close blocks; problems go to reports.
    KyvConditionals(KyvDiagnosticSink& reports, KyvOperandValues& values, KyvDefinedNames& names,
                    const KeywordTrie& keywords)
        : reports_(reports), values_(values), names_(names), keywords_(keywords) {}

    // The block the $IF/$IFDEF/$IFNDEF statement at input[index] opens, into collected;
    // returns the index of its $ENDIF (the line count when it has none). The statement is at
    // the location: the problems of the block (its conditions, a missing $ENDIF) are reported
    // there, as the lines of the block are not yet in the expanded source.
    int32_t CollectBlock(const KyvSourceLocation& at, const PreprocessStatement& statement, AsmSourcefile& input,
                         int32_t index, AsmSourcefile& collected, PreprocessScope& scope);
    // The $DO and $LOOP statements at the location.
    void LoopStart(const KyvSourceLocation& at, LoopStack& loops, int32_t index);
    // Returns the line index the call goes on from (moved back to the $DO to repeat).
    int32_t LoopEnd(const KyvSourceLocation& at, LoopStack& loops, const PreprocessStatement& statement, int32_t index);
    // $NOLIST IF: the branches not taken are left out of the expanded source.
    void SetSkippedBranchesDropped(bool dropped) { skippedBranchesDropped_ = dropped; }

private:
    bool OpeningCondition(const KyvSourceLocation& at, const PreprocessStatement& statement, bool generated,
                          PreprocessScope& scope);
    // The value of a condition: an expression, or else a text comparison ("a"=="b", "a"!="b").
    bool ConditionValue(const KyvSourceLocation& at, const std::string& text, bool generated, const char* directive);

    KyvDiagnosticSink& reports_;
    KyvOperandValues& values_;
    KyvDefinedNames& names_;
    const KeywordTrie& keywords_;
    bool skippedBranchesDropped_ = false;
};

} // namespace qor

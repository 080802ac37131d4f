// One expression evaluated with the symbols every source starts with on a target (registers,
// ROM entries), outside any source: kyvasm --eval shows the evaluator at work with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class BuildEnvironment;
struct TargetProfile;

struct KyvEvaluation {
    // The diagnostic lines the evaluation reported (those of the empty assembly before it left out).
    std::vector<std::string> reports;
    bool evaluated = false;
    int32_t value = 0;
    uint32_t kind = 0;
    // The symbol the value is relative to, and its relocation kind; empty for a plain value.
    std::string relocationName;
    uint32_t relocationKind = 0;
    // What the lexer or the evaluator noted about the text.
    std::string statementMessage;
};

KyvEvaluation EvaluateOnTarget(BuildEnvironment& environment, const TargetProfile& target, bool genericTarget,
                               const std::string& expression, bool oldSyntax);

} // namespace qor

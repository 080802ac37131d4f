// What the source views' hover tip asks of the debugger: whether the Kyv core is halted, and an
// expression's value in that core's context (the scope of a source file and line), described as
// HoverTipText lays it out. Implemented by the frame over its debug session (FrameHoverEvaluator);
// tests count the evaluations of a fake.
#pragma once
#include "shell/editor/HoverTipText.h"

#include <optional>
#include <string>

namespace qor {

// An expression the debugger evaluated: its value and where it lies.
struct HoverEvaluation {
    HoverValue value;
    HoverLocation location;
};

class HoverEvaluatorIf {
public:
    virtual ~HoverEvaluatorIf() = default;
    // A session runs and its Kyv core stands still: only then may the target be read.
    virtual bool KyvHalted() const = 0;
    // The expression evaluated at the 0-based line of the file; none when it does not parse, has
    // no type or cannot be evaluated.
    virtual std::optional<HoverEvaluation> Evaluate(const std::string& expression, const std::string& path,
                                                    int line) = 0;
};

} // namespace qor

// The frame's side of the hover tip: an expression typed and evaluated by the debugger in the
// context of the halted Kyv core (the debug information, the map for pointer targets, the Wyx
// programs on the cores and, in Wyx code, the selected core's locals), and its value read from
// the target the way the tip lays it out. Headless: the target comes from the frame's debug
// session, the run state and cores from the debug bar.
#pragma once
#include "debug/expr/DbgExpressionContext.h"
#include "shell/documents/HoverEvaluatorIf.h"

#include <functional>

namespace qor {

class CBuild;
class DebugBarIf;

struct FrameHoverEvaluatorParts {
    // The build pane's debug information and map.
    CBuild& debug;
    const DebugBarIf& bar;
    // The session's target while a session runs; null otherwise.
    std::function<ITargetAccess*()> target;
    // The active view shows Wyx code of the open project: names are the selected core's.
    std::function<bool()> inWyxCode;
};

class FrameHoverEvaluator : public HoverEvaluatorIf {
public:
    explicit FrameHoverEvaluator(FrameHoverEvaluatorParts parts) : parts_(std::move(parts)) {}

    bool KyvHalted() const override;
    std::optional<HoverEvaluation> Evaluate(const std::string& expression, const std::string& path, int line) override;

private:
    FrameHoverEvaluatorParts parts_;
};

// The value at an evaluated location as the tip shows it: scalars, pointers and what they
// address, the first elements of arrays, the members of structures.
HoverEvaluation DescribeHoverValue(DbgExpressionContext& context, const TargetLocation& record);

} // namespace qor

// Producing, checking and running the flat postfix form.
#include "common/ExpressionFlat.h"

namespace qor::expr {

// Walks the tree with its own frame stack instead of recursion. The stage counts how often a node
// has been seen, and a node writes its own code only after its children have written theirs. With
// x as variable 0, y as variable 1 and the number 1 as constant 0, x = 1 + y gives 1 0 2 1 5 3 0.
void AppendFlatCode(const uint8_t* root, std::vector<uint8_t>& code) {
    struct Frame {
        const uint8_t* node;
        int stage;
    };
    std::vector<Frame> frames{{root, 0}};
    while (!frames.empty()) {
        // Copied rather than referenced: pushing a child may move the vector's storage, and the
        // copy keeps the stage from before the increment below.
        Frame frame = frames.back();
        NodeView view = DecodeNode(frame.node);
        ++frames.back().stage;
        switch (view.kind) {
        case KindConstant:
        case KindVariable:
            code.push_back(view.kind == KindConstant ? FlatPushConstant : FlatPushVariable);
            code.push_back(view.op);
            frames.pop_back();
            break;
        case KindUnary:
            if (frame.stage == 0) {
                frames.push_back({view.child[0], 0});
            } else {
                code.push_back(view.op);
                frames.pop_back();
            }
            break;
        case KindBinary:
            if (frame.stage < 2) {
                frames.push_back({view.child[frame.stage], 0});
            } else {
                code.push_back(view.op);
                frames.pop_back();
            }
            break;
        case KindConditional: {
            // Then and else first, the condition last, so that the select finds it on top.
            static constexpr int order[] = {1, 2, 0};
            if (frame.stage < 3) {
                frames.push_back({view.child[order[frame.stage]], 0});
            } else {
                code.push_back(FlatSelect);
                frames.pop_back();
            }
            break;
        }
        case KindAssignment:
            if (frame.stage == 0) {
                frames.push_back({view.child[0], 0});
            } else {
                code.push_back(FlatStore);
                code.push_back(view.op);
                frames.pop_back();
            }
            break;
        default:
            frames.pop_back();
            break;
        }
    }
}

// Follows the stack depth without running anything. The code has no jumps, so one pass sees each
// depth that EvaluateFlat will reach. Bytes after the first 0 byte are not looked at, and a lone 0
// byte is valid with length 1.
int CheckFlatCode(const uint8_t* code, const uint8_t* end, int constantCount, int variableCount) {
    int depth = 0;
    const uint8_t* at = code;
    while (at < end) {
        uint8_t byte = *at++;
        int pops = 0;
        int pushes = 0;
        if (byte == FlatEnd) {
            return static_cast<int>(at - code);
        } else if (byte == FlatPushConstant || byte == FlatPushVariable || byte == FlatStore) {
            if (at == end)
                return -1;
            int index = *at++;
            if (index >= (byte == FlatPushConstant ? constantCount : variableCount))
                return -1;
            pops = byte == FlatStore ? 1 : 0;
            pushes = byte == FlatStore ? 0 : 1;
        } else if (byte == FlatSelect) {
            pops = 3;
            pushes = 1;
        } else if (byte >= FirstBinaryOp && byte <= LastBinaryOp) {
            pops = 2;
            pushes = 1;
        } else if (byte >= FirstUnaryOp && byte <= LastUnaryOp) {
            pops = 1;
            pushes = 1;
        } else {
            return -1;
        }
        // Tested before the net change is applied: a select at depth 2 would end at 0, which looks
        // valid, although it needs three values.
        if (depth < pops)
            return -1;
        depth += pushes - pops;
        if (depth > FlatStackSize)
            return -1;
    }
    return -1;
}

// Makes no bounds checks of its own; stack depth, indexes and the closing 0 byte all rest on
// CheckFlatCode.
double EvaluateFlat(const uint8_t* code, const double* constants, double* variables) {
    double stack[FlatStackSize];
    int top = 0;
    // A store leaves nothing on the stack, so its value is kept aside. For 3; x = 4 the stack
    // still holds 3 at the end, but the result must be 4.
    bool lastWasStore = false;
    double stored = 0.0;
    for (const uint8_t* at = code; *at != FlatEnd;) {
        uint8_t byte = *at++;
        lastWasStore = false;
        switch (byte) {
        case FlatPushConstant:
            stack[top++] = constants[*at++];
            break;
        case FlatPushVariable:
            stack[top++] = variables[*at++];
            break;
        case FlatStore:
            stored = stack[--top];
            variables[*at++] = stored;
            lastWasStore = true;
            break;
        case FlatSelect: {
            double condition = stack[--top];
            double otherwise = stack[--top];
            // The then value stays in its slot, which the result overwrites, so three values
            // become one.
            double then = stack[top - 1];
            stack[top - 1] = condition > 0 ? then : otherwise;
            break;
        }
        default:
            // Codes 0 to 4 are dealt with above, so 5 to 17 are binary here and the rest unary.
            if (byte <= LastBinaryOp) {
                double right = stack[--top];
                stack[top - 1] = ApplyBinary(byte, stack[top - 1], right);
            } else {
                stack[top - 1] = ApplyUnary(byte, stack[top - 1]);
            }
            break;
        }
    }
    if (lastWasStore)
        return stored;
    return top > 0 ? stack[top - 1] : 0.0;
}

} // namespace qor::expr

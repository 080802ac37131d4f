// The exported C functions of the formula language. Each one checks what it is handed
// (block header, sizes, every node or byte code, indexes against their tables) before it
// evaluates or copies anything, because the caller may be another program.
#include "common/Expression.h"

#include "common/ExpressionFlat.h"
#include "common/ExpressionFormat.h"
#include "common/ExpressionParser.h"
#include "common/ExpressionTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qor::expr {
namespace {

// The result for rejected input. NaN compares unequal even to itself, so a caller has to test for
// it with isnan and not with ==.
constexpr double Invalid = std::numeric_limits<double>::quiet_NaN();

// A block's header and constants, read after its sizes were checked.
struct Block {
    // Stored as found; ReadBlock does not judge it, so each caller compares it with the kind of
    // block it takes.
    uint8_t mark = 0;
    // The header byte holds the count plus one: a byte of 3 means two constants, and 0 is rejected
    // as no valid header.
    int constantCount = 0;
    const uint8_t* body = nullptr; // first byte after the constants
    // One past the last byte of the block; it can equal body when no code follows the constants.
    const uint8_t* end = nullptr;
    std::array<double, MaxConstants> constants; // the first constantCount are read
};

// Checks only the header and the room for the constants. The code between body and end is still
// unchecked afterwards and has to pass CheckTree, CheckFlatCode or DecodeNodeWithin before it is
// used.
bool ReadBlock(const unsigned char* data, int size, Block& block) {
    if (data == nullptr || size < HeaderSize || data[1] == 0)
        return false;
    block.mark = data[0];
    block.constantCount = data[1] - 1;
    // The size was found to be at least HeaderSize above, so the subtraction cannot go negative.
    // With two constants, at least 16 bytes have to follow the header.
    if (block.constantCount > MaxConstants || size - HeaderSize < 8 * block.constantCount)
        return false;
    for (int i = 0; i < block.constantCount; ++i)
        block.constants[i] = ReadDouble(data + HeaderSize + 8 * i);
    block.body = data + HeaderSize + 8 * block.constantCount;
    block.end = data + size;
    return true;
}

// The limits for the trees of a parsed context, and its statement roots; false when the
// context's own numbers do not hold together.
bool ContextLimits(const ExContext* context, TreeLimits& limits) {
    // The fields come from the caller and may have changed since parsing, so counts are held
    // against their capacities, and a null table is accepted only when its count is 0.
    if (context == nullptr || context->code == nullptr || context->codeSize <= 0)
        return false;
    if (context->constantCount < 0 || context->constantCount > MaxConstants ||
        context->constantCount > context->constantCapacity ||
        (context->constantCount > 0 && context->constants == nullptr))
        return false;
    if (context->rootCount < 0 || context->rootCount > context->rootCapacity ||
        (context->rootCount > 0 && context->roots == nullptr))
        return false;
    limits.begin = context->code;
    limits.end = context->code + context->codeSize;
    limits.constantCount = context->constantCount;
    // Without a names table no variable is known; otherwise a count of -3 becomes 0 and one that
    // is too large becomes MaxVariables.
    limits.variableCount = context->names == nullptr ? 0 : std::clamp(context->nameCount, 0, MaxVariables);
    // All roots are checked before the caller uses any, so a bad last statement stops ExEvaluateEx
    // before an earlier one has assigned to a variable.
    for (int i = 0; i < context->rootCount; ++i) {
        if (CheckTree(limits, context->roots[i]) < 0)
            return false;
    }
    return true;
}

// Header, constants and code of a flat block into out; 0 when the code needs too deep a
// stack or out is too small.
int WriteFlatBlock(const double* constants, int constantCount, std::vector<uint8_t>& code, unsigned char* out,
                   int outSize) {
    // The end code is added here, once, so callers pass code without it and both the check and the
    // total length include it.
    code.push_back(FlatEnd);
    // No variable array is at hand while flattening, so indexes are held only against
    // MaxVariables; ExEvaluate checks them again against the real count.
    if (CheckFlatCode(code.data(), code.data() + code.size(), constantCount, MaxVariables) < 0)
        return 0;
    // For two constants and ten code bytes, end code included, this is HeaderSize + 16 + 10.
    // Nothing is written to out until this total is known to fit, so a failed call leaves it as it
    // was.
    std::size_t total = HeaderSize + 8 * static_cast<std::size_t>(constantCount) + code.size();
    if (out == nullptr || outSize < 0 || total > static_cast<std::size_t>(outSize))
        return 0;
    out[0] = FlatBlockMark;
    out[1] = static_cast<uint8_t>(constantCount + 1);
    // Clears the header bytes after the mark and the count, so that nothing left in the caller's
    // buffer stays in the block.
    std::memset(out + 2, 0, HeaderSize - 2);
    for (int i = 0; i < constantCount; ++i)
        WriteDouble(out + HeaderSize + 8 * i, constants[i]);
    std::memcpy(out + HeaderSize + 8 * constantCount, code.data(), code.size());
    return static_cast<int>(total);
}

} // namespace
} // namespace qor::expr

using namespace qor::expr;

extern "C" {

int ExParse(ExContext* context) {
    return context != nullptr && CompileFormula(*context) ? 1 : 0;
}

double ExEvaluate(const unsigned char* block, int blockSize, double* variables, int variableCount) {
    if (block == nullptr || blockSize < 1)
        return Invalid;
    // A null array counts as zero variables whatever variableCount says, so code that refers to a
    // variable fails the check below instead of reaching the pointer.
    int variablesKnown = variables == nullptr ? 0 : std::clamp(variableCount, 0, MaxVariables);
    if (block[0] == TreeBlockMark) {
        Block view;
        if (!ReadBlock(block, blockSize, view))
            return Invalid;
        // The root of a compiled block is the node right after the constants, so body serves both
        // as the lower limit and as the tree to check.
        TreeLimits limits{view.body, view.end, view.constantCount, variablesKnown};
        if (CheckTree(limits, view.body) < 0)
            return Invalid;
        // The evaluator is given no sizes or counts, so the check has to come first; the flat
        // branch keeps the same order.
        return EvaluateTree(view.body, view.constants.data(), variables);
    }
    if (block[0] == FlatBlockMark) {
        Block view;
        if (!ReadBlock(block, blockSize, view) ||
            CheckFlatCode(view.body, view.end, view.constantCount, variablesKnown) < 0)
            return Invalid;
        return EvaluateFlat(view.body, view.constants.data(), variables);
    }
    // Native code in a data block is never run.
    if (block[0] == NativeBlockMark)
        return Invalid;
    return 0.0;
}

double ExEvaluateEx(ExContext* context, double* variables) {
    TreeLimits limits;
    if (!ContextLimits(context, limits))
        return Invalid;
    // The length of the array is not passed in, so the caller has to provide as many values as the
    // names that ContextLimits counted.
    if (variables == nullptr && limits.variableCount > 0)
        return Invalid;
    double result = 0.0;
    // The statements share one variables array: when the first stores 2 in a variable and the
    // second doubles that variable, the result is 4.
    for (int i = 0; i < context->rootCount; ++i)
        result = EvaluateTree(context->roots[i], context->constants, variables);
    return result;
}

int ExTreeDepth(const unsigned char* block, int blockSize, const unsigned char* node) {
    Block view;
    if (!ReadBlock(block, blockSize, view) || view.mark != TreeBlockMark)
        return -1;
    // Passes on CheckTree's result, negative for a tree that fails. MaxVariables stands in for a
    // count, as no variable array is involved.
    return CheckTree({view.body, view.end, view.constantCount, MaxVariables}, node);
}

// The record is cleared before any check of the block, so after a failure it holds zeros and no
// values from an earlier call.
int ExDecode(ExNodeRecord* record, const unsigned char* block, int blockSize, const unsigned char* node) {
    if (record == nullptr)
        return 0;
    *record = ExNodeRecord{};
    Block view;
    NodeView decoded;
    if (!ReadBlock(block, blockSize, view) || view.mark != TreeBlockMark ||
        !DecodeNodeWithin({view.body, view.end, view.constantCount, MaxVariables}, node, decoded))
        return 0;
    // The addresses point into the caller's block, so they hold only while that block stays in
    // place; they can be handed back as node to walk down the tree.
    auto address = [](const uint8_t* child) { return reinterpret_cast<intptr_t>(child); };
    record->kind = decoded.kind;
    switch (decoded.kind) {
    // For these kinds the decoded op is the index into the constants or variables, so it goes to
    // first and the record's op stays 0.
    case KindConstant:
    case KindVariable:
        record->first = decoded.op;
        break;
    case KindUnary:
    case KindBinary:
        record->op = decoded.op;
        record->first = address(decoded.child[0]);
        if (decoded.kind == KindBinary)
            record->second = address(decoded.child[1]);
        break;
    case KindConditional:
        record->first = address(decoded.child[0]);
        record->second = address(decoded.child[1]);
        record->third = address(decoded.child[2]);
        break;
    // Here the decoded op is the number of the variable assigned to, and the only child is the
    // value node.
    case KindAssignment:
        record->first = decoded.op;
        record->second = address(decoded.child[0]);
        break;
    }
    return 1;
}

int ExFlatten(const unsigned char* block, int blockSize, unsigned char* out, int outSize) {
    Block view;
    if (outSize < HeaderSize || !ReadBlock(block, blockSize, view) || view.mark != TreeBlockMark)
        return 0;
    // AppendFlatCode is given no limits, so the whole tree has to pass the check before it is
    // walked.
    if (CheckTree({view.body, view.end, view.constantCount, MaxVariables}, view.body) < 0)
        return 0;
    std::vector<uint8_t> code;
    AppendFlatCode(view.body, code);
    return WriteFlatBlock(view.constants.data(), view.constantCount, code, out, outSize);
}

int ExFlattenAll(ExContext* context, unsigned char* out, int outSize) {
    TreeLimits limits;
    // ContextLimits comes first because it rejects a null context and bounds constantCount, both
    // of which the later conditions rely on.
    if (!ContextLimits(context, limits) || context->rootCount == 0 || outSize < HeaderSize + 8 * context->constantCount)
        return 0;
    std::vector<uint8_t> code;
    // The statements' code is joined without an end code in between, so one flat evaluation runs
    // through them all in order.
    for (int i = 0; i < context->rootCount; ++i)
        AppendFlatCode(context->roots[i], code);
    return WriteFlatBlock(context->constants, context->constantCount, code, out, outSize);
}

} // extern "C"

// The compiled and flat block forms, and what the exported functions do with blocks that
// another program could hand them: every malformed block is refused, none is read past.
#include "common/Expression.h"
#include "test_expression_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qor {
namespace {

using test::FormulaContext;

// Gives the tests bytes they can damage or cut short while the parsed formula keeps its own block
// intact.
std::vector<unsigned char> CopyBlock(const FormulaContext& formula) {
    return {formula.Block(), formula.Block() + formula.BlockSize()};
}

// Passes the real sizes of both vectors, so a test shortens the block or withholds variables just
// by handing over a smaller vector. Left out, the variables are a single 0.
double Evaluate(const std::vector<unsigned char>& block, std::vector<double> variables = {0.0}) {
    return ExEvaluate(block.data(), static_cast<int>(block.size()), variables.data(),
                      static_cast<int>(variables.size()));
}

TEST(ExpressionBlocks, FlatFormOfOnePlusX) {
    FormulaContext formula;
    ASSERT_TRUE(formula.Parse("1+x"));
    auto block = CopyBlock(formula);
    // Header 8, one constant 8, two leaves of 2 each and a binary node of 6 make 26 bytes.
    ASSERT_EQ(block.size(), 8u + 8u + 2u + 2u + 6u);
    EXPECT_EQ(block[0], '&');
    // This byte is one more than the number of constants, so the nodes start at 8 times its value:
    // 2 means one constant and nodes from byte 16.
    EXPECT_EQ(block[1], 2);

    std::vector<unsigned char> out(64, 0xAA);
    int length = ExFlatten(block.data(), static_cast<int>(block.size()), out.data(), static_cast<int>(out.size()));
    // The flat form needs 22 bytes: header 8, constant 8 and 6 of code.
    ASSERT_EQ(length, 22);
    const unsigned char header[] = {'$', 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out.data(), header, 8), 0);
    double one;
    std::memcpy(&one, out.data() + 8, 8);
    EXPECT_EQ(one, 1.0);
    // Postfix code: 1,0 pushes constant 0, 2,0 pushes variable 0, 5 adds the two and 0 ends the
    // code.
    const unsigned char code[] = {1, 0, 2, 0, 5, 0};
    EXPECT_EQ(std::memcmp(out.data() + 16, code, sizeof code), 0);
    // The fill byte right behind the result is untouched, so nothing was written past the returned
    // length.
    EXPECT_EQ(out[22], 0xAA);

    std::vector<double> variables{41};
    EXPECT_EQ(ExEvaluate(out.data(), length, variables.data(), 1), 42.0);
    EXPECT_EQ(formula.EvaluateTree(variables), 42.0);

    // One byte less than the 22 needed, then less than a header: both return 0. The third call
    // fails for another reason, as its input is already flat and only the tree form can be
    // flattened.
    EXPECT_EQ(ExFlatten(block.data(), static_cast<int>(block.size()), out.data(), 21), 0);
    EXPECT_EQ(ExFlatten(block.data(), static_cast<int>(block.size()), out.data(), 7), 0);
    EXPECT_EQ(ExFlatten(out.data(), length, out.data() + 32, 32), 0);
}

TEST(ExpressionBlocks, TreeDepthCountsLeaves) {
    FormulaContext formula({"A", "B", "C"}, 3);
    ASSERT_TRUE(formula.Parse("(a+b)*c"));
    // The multiplication is level 1, the addition level 2 and the leaves a and b level 3.
    EXPECT_EQ(ExTreeDepth(formula.Block(), formula.BlockSize(), formula.Root()), 3);
    ASSERT_TRUE(formula.Parse("a>0 ? -b : sqrt(c)"));
    EXPECT_EQ(ExTreeDepth(formula.Block(), formula.BlockSize(), formula.Root()), 4);
    // The start of the block is its header, not a node, so there is no depth to report.
    EXPECT_EQ(ExTreeDepth(formula.Block(), formula.BlockSize(), formula.Block()), -1);
}

// Walks from the root down to a leaf. A decoded record gives child nodes as integer addresses,
// which the lambda turns back into pointers for the next ExDecode call, while variables and
// constants are given as indexes.
TEST(ExpressionBlocks, DecodeTakesNodesApart) {
    FormulaContext formula;
    ASSERT_TRUE(formula.Parse("x=x>0 ? len(3,4) : -x"));
    const unsigned char* block = formula.Block();
    int size = formula.BlockSize();
    auto node = [](intptr_t address) { return reinterpret_cast<const unsigned char*>(address); };

    ExNodeRecord assignment;
    ASSERT_EQ(ExDecode(&assignment, block, size, formula.Root()), 1);
    EXPECT_EQ(assignment.kind, 5);
    EXPECT_EQ(assignment.op, 0);
    // For an assignment this is the index of the target variable, 0 for x; the assigned expression
    // is in second.
    EXPECT_EQ(assignment.first, 0);
    EXPECT_EQ(assignment.third, 0);

    ExNodeRecord conditional;
    ASSERT_EQ(ExDecode(&conditional, block, size, node(assignment.second)), 1);
    EXPECT_EQ(conditional.kind, 4);

    ExNodeRecord comparison, length, negation, leaf;
    ASSERT_EQ(ExDecode(&comparison, block, size, node(conditional.first)), 1);
    EXPECT_EQ(comparison.kind, 3);
    EXPECT_EQ(comparison.op, 14);
    ASSERT_EQ(ExDecode(&length, block, size, node(conditional.second)), 1);
    EXPECT_EQ(length.op, 17);
    ASSERT_EQ(ExDecode(&negation, block, size, node(conditional.third)), 1);
    EXPECT_EQ(negation.kind, 2);
    EXPECT_EQ(negation.op, 18);
    EXPECT_EQ(negation.second, 0);
    ASSERT_EQ(ExDecode(&leaf, block, size, node(length.second)), 1);
    EXPECT_EQ(leaf.kind, 0);
    EXPECT_EQ(leaf.op, 0);
    EXPECT_EQ(formula.Context().constants[leaf.first], 4.0);

    auto copy = CopyBlock(formula);
    // A node's second byte is its kind, and 6 is not a known one. The node address passed next
    // must lie in the copy, so it is rebuilt from the root's offset.
    copy[formula.Root() - block + 1] = 6;
    EXPECT_EQ(ExDecode(&leaf, copy.data(), size, copy.data() + (formula.Root() - block)), 0);
    // The record held kind 0 from the decode before, so this shows that the refused 6 was not
    // stored in it.
    EXPECT_EQ(leaf.kind, 0);
}

// The first byte selects the block form. A native block and a null pointer give NaN, while an
// unknown form gives 0.
TEST(ExpressionBlocks, NativeAndUnknownBlocks) {
    std::vector<unsigned char> native = {'%', 1, 0, 0, 0, 0, 0, 0, 0xC3};
    EXPECT_TRUE(std::isnan(Evaluate(native)));
    std::vector<unsigned char> other = {'Z', 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Evaluate(other), 0.0);
    EXPECT_TRUE(std::isnan(ExEvaluate(nullptr, 8, nullptr, 0)));
}

// Damaged copies of the compiled block of "x+1": the binary root sits right after the
// constant, then the constant node, then the variable node that was written first.
TEST(ExpressionBlocks, DamagedTreeBlocksAreRefused) {
    FormulaContext formula;
    ASSERT_TRUE(formula.Parse("x+1"));
    const auto good = CopyBlock(formula);
    ASSERT_EQ(Evaluate(good, {2}), 3.0);
    // Header and constant fill bytes 0 to 15, the root 16 to 21, the constant node 22 and 23, the
    // variable node 24 and 25. In the root, byte 0 is the operator, byte 1 the kind, and two
    // offsets of two bytes follow, low byte first.
    const std::size_t root = 16, leftOffset = root + 2, constantNode = root + 6, variableNode = root + 8;
    ASSERT_EQ(good[variableNode + 1], 1);
    ASSERT_EQ(good[constantNode + 1], 0);

    struct Damage {
        const char* what;
        std::size_t at;
        unsigned char value;
    };
    // Each entry changes one byte of the good block. Child offsets count from the start of the
    // node holding them: 0xF0 leads to 16 + 240 = 256 in a block of 26 bytes, 0 leads back to the
    // root, and 4 lands within the root's own six bytes.
    const Damage damages[] = {
        {"constant index beyond the table", constantNode, 1},
        {"unknown kind", root + 1, 6},
        {"unknown operator", root, 40},
        {"child beyond the end", leftOffset, 0xF0},
        {"child pointing at its parent", leftOffset, 0},
        {"child inside its parent", leftOffset, 4},
        {"constant count beyond the block", 1, 200},
        {"no constant count", 1, 0},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        auto block = good;
        block[damage.at] = damage.value;
        EXPECT_TRUE(std::isnan(Evaluate(block, {2})));
        std::vector<unsigned char> out(64);
        EXPECT_EQ(ExFlatten(block.data(), static_cast<int>(block.size()), out.data(), 64), 0);
    }
    // The block is intact here, but it reads variable 0 and none is supplied.
    EXPECT_TRUE(std::isnan(Evaluate(good, {})));
    auto shortBlock = good;
    // 23 bytes cut the constant node in half and drop the variable node; 12 bytes end in the
    // middle of the constant.
    shortBlock.resize(constantNode + 1);
    EXPECT_TRUE(std::isnan(Evaluate(shortBlock, {2})));
    shortBlock.resize(12);
    EXPECT_TRUE(std::isnan(Evaluate(shortBlock, {2})));
}

TEST(ExpressionBlocks, SharedNodesCannotMultiplyTheWork) {
    // Sixty binary nodes whose two children are both the next node: as a tree that would be
    // 2^60 leaves.
    std::vector<unsigned char> block = {'&', 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 60; ++i) {
        // Operator 5 of kind 3 with both offsets 6, the node's own size, so both children are the
        // node that follows.
        const unsigned char node[] = {5, 3, 6, 0, 6, 0};
        block.insert(block.end(), node, node + 6);
    }
    // A leaf for variable 0 ends the chain. Every node is well formed by itself, so the refusal
    // comes from the sharing alone.
    block.insert(block.end(), {0, 1});
    EXPECT_TRUE(std::isnan(Evaluate(block, {1})));
    EXPECT_EQ(ExTreeDepth(block.data(), static_cast<int>(block.size()), block.data() + 8), -1);
}

TEST(ExpressionBlocks, DamagedFlatBlocksAreRefused) {
    // Puts the given code behind a valid header and the single constant 1.0, so that the code
    // alone decides the outcome.
    auto flat = [](std::vector<unsigned char> code) {
        std::vector<unsigned char> block = {'$', 2, 0, 0, 0, 0, 0, 0};
        double one = 1.0;
        block.insert(block.end(), reinterpret_cast<unsigned char*>(&one), reinterpret_cast<unsigned char*>(&one) + 8);
        block.insert(block.end(), code.begin(), code.end());
        return block;
    };
    EXPECT_EQ(Evaluate(flat({1, 0, 2, 0, 7, 0}), {5}), 5.0);
    EXPECT_TRUE(std::isnan(Evaluate(flat({1, 0, 2, 0, 7}), {5})));    // no end
    EXPECT_TRUE(std::isnan(Evaluate(flat({5, 0}), {5})));             // pops an empty stack
    EXPECT_TRUE(std::isnan(Evaluate(flat({1, 1, 0}), {5})));          // constant 1 of 1
    EXPECT_TRUE(std::isnan(Evaluate(flat({2, 1, 0}), {5})));          // variable 1 of 1
    EXPECT_TRUE(std::isnan(Evaluate(flat({1, 0, 3, 4, 0}), {5})));    // stores into variable 4
    EXPECT_TRUE(std::isnan(Evaluate(flat({1, 0, 1, 0, 4, 0}), {5}))); // select needs three
    EXPECT_TRUE(std::isnan(Evaluate(flat({1, 0, 36, 0}), {5})));      // unknown code
    EXPECT_TRUE(std::isnan(Evaluate(flat({1}), {5})));                // index cut off

    std::vector<unsigned char> fits, overflows;
    // The evaluation stack holds 128 values. That many pushes still evaluate, with 1.0 as the
    // result, and one more push is refused.
    for (int i = 0; i < 128; ++i)
        fits.insert(fits.end(), {1, 0});
    overflows = fits;
    overflows.insert(overflows.end(), {1, 0});
    fits.push_back(0);
    overflows.push_back(0);
    EXPECT_EQ(Evaluate(flat(fits)), 1.0);
    EXPECT_TRUE(std::isnan(Evaluate(flat(overflows))));
}

TEST(ExpressionBlocks, FlatteningRefusesCodeBeyondTheStack) {
    // Each level leaves its left x on the stack until the inner sum is done, so nested(n) needs n
    // + 1 places: 127 levels just fit into 128 and 128 levels do not.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "x+(";
        return text + "x" + std::string(depth, ')');
    };
    FormulaContext formula({"X"}, 1, 8, 4000);
    ASSERT_TRUE(formula.Parse(nested(127)));
    EXPECT_FALSE(formula.Flat().empty());
    ASSERT_TRUE(formula.Parse(nested(128)));
    EXPECT_TRUE(formula.Flat().empty());
    std::vector<double> variables{1};
    // Only flattening is refused. The tree still evaluates and adds up 129 ones.
    EXPECT_EQ(formula.EvaluateTree(variables), 129.0);

    // Each expression statement leaves its value on the stack.
    auto statements = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "x;";
        return text;
    };
    std::vector<unsigned char> out(1000);
    FormulaContext list({"X"}, 1, 200, 4000);
    ASSERT_TRUE(list.Parse(statements(128)));
    EXPECT_GT(ExFlattenAll(&list.Context(), out.data(), 1000), 0);
    ASSERT_TRUE(list.Parse(statements(129)));
    EXPECT_EQ(ExFlattenAll(&list.Context(), out.data(), 1000), 0);
    EXPECT_EQ(ExFlattenAll(&list.Context(), out.data(), 8), 0);
}

TEST(ExpressionBlocks, DamagedContextsAreRefused) {
    FormulaContext formula({"X"}, 1, 4);
    ASSERT_TRUE(formula.Parse("x+1;2;"));
    std::vector<double> variables{1};
    // The result is that of the last statement, 2, not of x+1.
    ASSERT_EQ(ExEvaluateEx(&formula.Context(), variables.data()), 2.0);
    ExContext& context = formula.Context();

    // Each case copies the context and alters only the copy, which keeps pointing at the same
    // parsed data. The original must stay as it is, since the later cases start from it.
    ExContext tooManyRoots = context;
    tooManyRoots.rootCount = 5;
    EXPECT_TRUE(std::isnan(ExEvaluateEx(&tooManyRoots, variables.data())));

    // A root must point into the compiled block; this one points at the variables' storage.
    const unsigned char* elsewhere[] = {reinterpret_cast<const unsigned char*>(variables.data())};
    ExContext foreignRoot = context;
    foreignRoot.roots = elsewhere;
    foreignRoot.rootCount = 1;
    EXPECT_TRUE(std::isnan(ExEvaluateEx(&foreignRoot, variables.data())));

    ExContext fewerConstants = context;
    // The formula uses two constants, 1 and 2, so with a count of 1 one of its constant nodes lies
    // beyond the table.
    fewerConstants.constantCount = 1;
    EXPECT_TRUE(std::isnan(ExEvaluateEx(&fewerConstants, variables.data())));

    ExContext noVariables = context;
    // ExEvaluateEx gets no separate variable count, so nameCount bounds the variable indexes; with
    // 0, even x is out of range. ExFlattenAll applies the same limit below.
    noVariables.nameCount = 0;
    EXPECT_TRUE(std::isnan(ExEvaluateEx(&noVariables, variables.data())));
    std::vector<unsigned char> out(100);
    EXPECT_EQ(ExFlattenAll(&noVariables, out.data(), 100), 0);
}

} // namespace
} // namespace qor

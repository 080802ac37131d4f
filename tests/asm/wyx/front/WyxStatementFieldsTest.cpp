/*
 * Checks the splitting of lexed statements into label, opcode and operands, and the small helpers
 * that walk an operand list. A word at the very start of a line is the label; a leading blank
 * means there is none.
 */
#include "asm/wyx/front/WyxStatementFields.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(WyxStatementFields, SplitsStatements) {
    std::string label, opcode;
    std::vector<std::string> ops;
    EXPECT_EQ(SplitStatement("LOOP LI X1,5", label, opcode, ops, 6), 2);
    EXPECT_EQ(label, "LOOP");
    EXPECT_EQ(opcode, "LI");
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0], "X1");
    EXPECT_EQ(ops[1], "5");
    EXPECT_EQ(ops[2], "");

    // Four operands are counted but two are kept: the last argument sets the size of the list,
    // which is cut or filled up with empty strings, while the result gives the true count.
    EXPECT_EQ(SplitStatement(" DD 1,,3,4", label, opcode, ops, 2), 4);
    EXPECT_EQ(label, "");
    EXPECT_EQ(opcode, "DD");
    EXPECT_EQ(ops, (std::vector<std::string>{"1", ""}));

    EXPECT_EQ(SplitStatement("NOP", label, opcode, ops, 6), 0);
    EXPECT_EQ(label, "NOP");
    EXPECT_EQ(opcode, "");

    EXPECT_EQ(SplitStatement(" RET", label, opcode, ops, 6), 0);
    EXPECT_EQ(opcode, "RET");

    // After "is" the rest stays whole in the first operand, comma and blanks included, and the
    // operand count is 0.
    EXPECT_EQ(SplitStatement("V is A, B C", label, opcode, ops, 6), 0);
    EXPECT_EQ(opcode, "is");
    EXPECT_EQ(ops[0], "A, B C");
}

TEST(WyxStatementFields, OperandHelpers) {
    EXPECT_EQ(OperandText(" LI X1,5"), "X1,5");
    EXPECT_EQ(OperandText(" RET"), "");
    EXPECT_EQ(CountOperands(" LI X1,5"), 2);
    // A lone comma separates two empty operands.
    EXPECT_EQ(CountOperands(" DD ,"), 2);
    EXPECT_EQ(CountOperands(" RET"), 0);
    std::string field;
    EXPECT_EQ(NextOperand("A,B,C", field), "B,C");
    EXPECT_EQ(field, "A");
    EXPECT_EQ(NextOperand("C", field), "");
    EXPECT_EQ(field, "C");
    std::string word, rest;
    SplitHead("$IF A = B", word, rest);
    EXPECT_EQ(word, "$IF");
    // The blanks around the equals sign are dropped from the rest.
    EXPECT_EQ(rest, "A=B");
    SplitHead(" X", word, rest);
    EXPECT_EQ(word, "");
    EXPECT_EQ(rest, "X");
}

} // namespace
} // namespace qor

// The register value table and operand values: unknowns, frame-slot folding, aliases.
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

class OptimRegisterValues : public ::testing::Test {
protected:
    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    OptimBuildLogReports reports{log, failed};
    OptimOptions options;
    COptim optim{options, false, reports, nullptr, {}};
};

TEST_F(OptimRegisterValues, EvalOperandTable) {
    struct Case {
        const char* operand;
        const char* result;
        // The table afterwards, as "R1=..." pairs of the entries that are not empty.
        const char* table;
    };
    // Each case starts from an empty table and a fresh counter.
    const Case cases[] = {
        {"*BP-3+1", "*BP-2", ""},
        {"*BP-4-1", "*BP-5", ""},
        {"*BP", "*BP+0", ""},
        {"*BP+2+2", "*BP+4", ""},
        {"*BP+_x", "*BP+_x", ""},
        // Offsets already written as the fold writes them stay; any other spelling is folded.
        {"*BP-3", "*BP-3", ""},
        {"*BP+0", "*BP+0", ""},
        {"*BP-0", "*BP+0", ""},
        {"*BP+07", "*BP+7", ""},
        {"*BP-0012", "*BP-12", ""},
        {"*BP+-3", "*BP-3", ""},
        {"*BP+4294967297", "*BP+1", ""},
        {"*BP+999999999", "*BP+999999999", ""},
        {"*BP5", "*BP+5", ""},
        {"*BP-2147483648", "*BP-2147483648", ""},
        {"*BP+x1", "*BP+x1", ""},
        {"R1+2", "?1+2", "R1=?1:"},
        {"R1", "?1", "R1=?1:"},
        {"R1+R2*4", "?1+?2*4", "R1=?1: R2=?2:"},
        {"_table+4", "_table+4", ""},
        {"", "", ""},
        {"?", "?1:", ""},
        // A byte half stands for a value of its own and leaves its register alone.
        {"R4L+1", "?1+1", ""},
        // Post-increment: the base and the last register get new values, the last one is the result.
        {"R3++", "?3:", "R3=?3:"},
        {"R1+R4++", "?4:", "R1=?3: R4=?4:"},
        // Without a base register the increment is only read past; a leading "++" is none.
        {"R4++", "?1", "R4=?1:"},
        {"++R4", "++?1", "R4=?1:"},
        {"*BP+2++", "*BP+2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        optim.values.ClearRegisterValues();
        optim.values.unknownCounter = 0;
        EXPECT_EQ(optim.values.EvalOperand(c.operand), c.result);
        std::string table;
        for (int reg = 0; reg < 8; ++reg)
            if (!optim.values.registers[static_cast<size_t>(reg)].empty())
                table += std::string(table.empty() ? "" : " ") + "R" + std::to_string(reg) + "=" +
                         optim.values.registers[static_cast<size_t>(reg)];
        EXPECT_EQ(table, c.table);
    }
    // A register met again keeps its value.
    optim.values.ClearRegisterValues();
    const std::string first = optim.values.EvalOperand("R1+2");
    EXPECT_EQ(optim.values.EvalOperand("R1+2"), first);
    // A register holding a frame slot folds into the slot.
    optim.values.registers[3] = "*BP+2:";
    EXPECT_EQ(optim.values.EvalOperand("R3+2"), "*BP+4");
    EXPECT_EQ(optim.values.EvalOperand("r3+2"), "*BP+4");
    EXPECT_EQ(optim.values.EvalOperand("R3+07"), "*BP+9");
    EXPECT_EQ(optim.values.EvalOperand("R3-9"), "*BP-7");
    EXPECT_EQ(optim.values.EvalOperand("R3-2-1"), "*BP-1");
    optim.values.registers[3] = "*BP+2147483647:";
    EXPECT_EQ(optim.values.EvalOperand("R3+1"), "*BP-2147483648");
    optim.values.registers[3] = "*BP+07:";
    EXPECT_EQ(optim.values.EvalOperand("R3+1"), "*BP+8");
    // A step too long for 32 bits wraps as the number's terms do.
    optim.values.registers[3] = "*BP+2:";
    EXPECT_EQ(optim.values.EvalOperand("R3+99999999999"), "*BP+1215752193");
    EXPECT_EQ(optim.values.EvalOperand("R3-99999999999"), "*BP-1215752189");
    optim.values.registers[3] = "*BP+2:";
    // A lone register is its value, folded and evaluated as in a sum.
    EXPECT_EQ(optim.values.EvalOperand("R3"), "*BP+2");
    optim.values.registers[4] = "*BP+2+1:";
    EXPECT_EQ(optim.values.EvalOperand("R4"), "*BP+3");
    optim.values.registers[5] = "2+3:_a;";
    EXPECT_EQ(optim.values.EvalOperand("R5"), "5");
    optim.values.registers[6] = "_a*2:";
    EXPECT_EQ(optim.values.EvalOperand("R6"), "(_a*2)");
    // Frame addresses not written as the fold writes them are folded; a lone register's single
    // term stands as it is.
    optim.values.registers[6] = "*BP:";
    EXPECT_EQ(optim.values.EvalOperand("R6"), "*BP+0");
    optim.values.registers[6] = "*BP-0:";
    EXPECT_EQ(optim.values.EvalOperand("R6"), "*BP+0");
    optim.values.registers[6] = "*BP+00:";
    EXPECT_EQ(optim.values.EvalOperand("R6"), "*BP+0");
    optim.values.registers[6] = "_s7:_s7;";
    EXPECT_EQ(optim.values.EvalOperand("R6"), "_s7");
    std::string address;
    optim.values.EvalMemoryAddress("DP0+R6", address);
    EXPECT_EQ(address, "_s7");
    // Composite values inside an operand keep their meaning; a sum of numbers is its number.
    optim.values.registers[0] = "_c:";
    optim.values.registers[1] = "_a-_b:";
    optim.values.registers[2] = "0-2:";
    EXPECT_EQ(optim.values.EvalOperand("R0+R1"), "_c+_a-_b");
    EXPECT_EQ(optim.values.EvalOperand("R0-R1"), "_c-(_a-_b)");
    EXPECT_EQ(optim.values.EvalOperand("R1-R0"), "_a-_b-_c");
    EXPECT_EQ(optim.values.EvalOperand("R0&R2"), "_c&(-2)");
    EXPECT_EQ(optim.values.EvalOperand("R0-R2"), "_c--2");
    EXPECT_EQ(optim.values.EvalOperand("*BP+R2"), "*BP-2");
    // An entry without a value is replaced whole, its aliases with it.
    optim.values.registers[7] = ":_a;";
    const std::string fresh = optim.values.EvalOperand("R7");
    EXPECT_EQ(optim.values.registers[7], fresh + ":");
}

TEST_F(OptimRegisterValues, AliasesAndLookups) {
    optim.values.registers[4] = "5:_a;_b;";
    std::string alias;
    int position = 0;
    ASSERT_TRUE(optim.values.NextRegisterAlias(4, alias, position));
    EXPECT_EQ(alias, "_a");
    ASSERT_TRUE(optim.values.NextRegisterAlias(4, alias, position));
    EXPECT_EQ(alias, "_b");
    EXPECT_FALSE(optim.values.NextRegisterAlias(4, alias, position));
    EXPECT_EQ(optim.values.FindRegisterWithAlias("_b"), 4);
    EXPECT_EQ(optim.values.FindRegisterWithAlias("_c"), -1);
    // Every holder of an alias at once; a value that reads like the alias holds none.
    optim.values.registers[6] = "?1:_b;";
    optim.values.registers[7] = "_b:";
    EXPECT_EQ(optim.values.RegistersWithAlias("_b"), static_cast<RegisterMask>(RegisterBit(4) | RegisterBit(6)));
    EXPECT_EQ(optim.values.RegistersWithAlias("_c"), RegisterMask{0});
    optim.values.registers[7].clear();
    EXPECT_TRUE(optim.values.HasAlias(4, "_b"));
    // Only whole aliases count, and only the register asked about.
    EXPECT_FALSE(optim.values.HasAlias(4, "_"));
    EXPECT_FALSE(optim.values.HasAlias(4, "5"));
    EXPECT_FALSE(optim.values.HasAlias(5, "_a"));
    EXPECT_FALSE(optim.values.HasAlias(8, "_a"));

    optim.values.registers[6] = "7:_a;";
    optim.values.RemoveAlias("_a");
    EXPECT_EQ(optim.values.registers[4], "5:_b;");
    EXPECT_EQ(optim.values.registers[6], "7:");
    optim.values.ClearAliases();
    EXPECT_EQ(optim.values.registers[4], "5:");

    // After a frame store only statics and other fixed frame slots stay, in their order; text
    // after the last ";" was never an alias and goes too.
    optim.values.registers[4] = "5:*BP-2;_a;*BP+R1;*BP-4;*BP-x;_b;tail";
    optim.values.registers[5] = "6:*BP-4;";
    optim.values.KeepAliasesApartFrom("*BP-4");
    EXPECT_EQ(optim.values.registers[4], "5:*BP-2;_a;_b;");
    EXPECT_EQ(optim.values.registers[5], "6:");
    EXPECT_EQ(optim.values.FindRegisterWithAlias("_b"), 4);
    EXPECT_EQ(optim.values.FindRegisterWithAlias("*BP-4"), -1);
    // A value is found only whole, and only before the first colon.
    optim.values.registers[5] = "a:b:";
    EXPECT_EQ(optim.values.FindRegisterWithValue("a"), 5);
    EXPECT_EQ(optim.values.FindRegisterWithValue("a:b"), -1);
    EXPECT_EQ(optim.values.FindRegisterWithValue("5:*BP-2"), -1);
    optim.values.ClearAliases();
    EXPECT_EQ(optim.values.registers[5], "a:");

    EXPECT_EQ(optim.values.FindRegisterWithValue(""), -1);
    EXPECT_EQ(optim.values.FindRegisterWithValue("7"), 6);
    EXPECT_EQ(optim.values.RegisterValue(4), "5");
    EXPECT_EQ(optim.values.RegisterValue(0), "");

    // An entry without a colon answers like any other: no value, no aliases, no new unknown.
    optim.values.registers[2] = "?";
    const int counter = optim.values.unknownCounter;
    EXPECT_EQ(optim.values.RegisterValue(2), "");
    position = 0;
    EXPECT_FALSE(optim.values.NextRegisterAlias(2, alias, position));
    EXPECT_EQ(optim.values.unknownCounter, counter);

    RegisterTable saved;
    saved = optim.values.registers;
    optim.values.ClearRegisterValues();
    EXPECT_EQ(optim.values.RegisterValue(4), "");
    EXPECT_EQ(saved[4], "5:");
    optim.values.ClearRegisterValues(&saved);
    EXPECT_EQ(saved[6], "");

    EXPECT_EQ(optim.values.NewUnknownValue(true), "?" + std::to_string(counter + 1) + ":");
    EXPECT_EQ(optim.values.NewUnknownValue(false), "?" + std::to_string(counter + 2));
    optim.values.unknownCounter = 2147483646;
    EXPECT_EQ(optim.values.NewUnknownValue(true), "?2147483647:");
    // The numbers count on across every carry, and from wherever the counter is set.
    optim.values.unknownCounter = 0;
    for (int n = 1; n <= 1200; ++n)
        ASSERT_EQ(optim.values.NewUnknownValue(n % 2 == 0), "?" + std::to_string(n) + (n % 2 == 0 ? ":" : ""));
    optim.values.unknownCounter = 99998;
    EXPECT_EQ(optim.values.NewUnknownValue(false), "?99999");
    EXPECT_EQ(optim.values.NewUnknownValue(false), "?100000");
    optim.values.unknownCounter = 7;
    EXPECT_EQ(optim.values.NewUnknownValue(false), "?8");
    optim.values.unknownCounter = -2;
    EXPECT_EQ(optim.values.NewUnknownValue(false), "?4294967295");
    EXPECT_EQ(optim.values.NewUnknownValue(false), "?0");
    EXPECT_EQ(optim.values.NewUnknownValue(false), "?1");

    // A load's register: a fresh unknown read from the cell, whatever the alias's length.
    optim.values.unknownCounter = 41;
    optim.values.registers[3] = "5:_a;";
    optim.values.SetUnknownWithAlias(3, "*BP-4");
    EXPECT_EQ(optim.values.registers[3], "?42:*BP-4;");
    const std::string longAlias = "_" + std::string(70, 'x');
    optim.values.SetUnknownWithAlias(3, longAlias);
    EXPECT_EQ(optim.values.registers[3], "?43:" + longAlias + ";");
    // An alias read from the register's own entry, short or long.
    optim.values.SetUnknownWithAlias(3, std::string_view(optim.values.registers[3]).substr(4, 60));
    EXPECT_EQ(optim.values.registers[3], "?44:" + longAlias.substr(0, 60) + ";");
    optim.values.SetUnknownWithAlias(3, std::string_view(optim.values.registers[3]).substr(4, 2));
    EXPECT_EQ(optim.values.registers[3], "?45:_x;");
    optim.values.unknownCounter = 2147483646;
    optim.values.SetUnknownWithAlias(3, std::string(51, 'y'));
    EXPECT_EQ(optim.values.registers[3], "?2147483647:" + std::string(51, 'y') + ";");
}

} // namespace
} // namespace qor

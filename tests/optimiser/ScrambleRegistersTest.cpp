// Register scrambling on functions built by hand. The rig follows no values, so the one target that
// speaks for a rename is the register a later POP takes the value into; the cases show when the
// load and its uses move there and which guards keep them where they are.
#include "optimiser/ScrambleRegisters.h"

#include "tests/optimiser/support/HandBuiltPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

struct ScrambleRegistersCase {
    const char* what;
    Lines before;
    // Empty: unchanged.
    Lines after;
    // Registers read after every line.
    RegisterMask needed = 0;
    // The line whose operand 1 register is locked in place; 0 for none.
    size_t lockedLine = 0;
};

TEST(ScrambleRegisters, AValueMovesToTheRegisterAPopTakesItIntoUnlessAGuardHolds) {
    const std::vector<ScrambleRegistersCase> cases = {
        {"the popped register",
         {"_f", "LI R2,5", "PUSH R2", "POP R1", "STX R1,DP0+R3", "XRET"},
         {"_f", "LI R1,5", "PUSH R1", "POP R1", "STX R1,DP0+R3", "XRET"}},
        {"a popped register whose old value is read later",
         {"_f", "LI R2,5", "PUSH R2", "POP R1", "STX R1,DP0+R3", "XRET"},
         {},
         RegisterBit(1)},
        {"a popped register a locked line names",
         {"_f", "LI R2,5", "PUSH R2", "POP R1", "STX R1,DP0+R3", "XRET"},
         {},
         0,
         4},
        // The byte half would name R1L, which no instruction has.
        {"a value whose byte half is used, to R0-R3",
         {"_f", "LI R4,258", "PUSH R4", "STBI R4L,R3", "POP R1", "STX R1,DP0+R2", "XRET"},
         {}},
        // Only R1-R3 address memory.
        {"an address, to R4-R7",
         {"_f", "LI R2,_buf", "LX R5,DP0+R2", "PUSH R2", "POP R4", "STX R4,DP0+R3", "XRET"},
         {}},
        {"a value read behind the next label",
         {"_f", "LI R2,5", "PUSH R2", "POP R1", "STX R1,DP0+R3", "L3", "XRET"},
         {},
         RegisterBit(2)},
        {"a value nothing reads behind the next label",
         {"_f", "LI R2,5", "PUSH R2", "POP R1", "STX R1,DP0+R3", "L3", "XRET"},
         {"_f", "LI R1,5", "PUSH R1", "POP R1", "STX R1,DP0+R3", "L3", "XRET"}},
    };
    for (const ScrambleRegistersCase& c : cases) {
        test::HandBuiltFunction f(c.before);
        f.context.needed = c.needed;
        if (c.lockedLine != 0)
            f.function.lines[c.lockedLine].locked = true;
        const bool changed = ScrambleRegisters(f.function, f.facts, f.values, f.context);
        const Lines expected = c.after.empty() ? c.before : c.after;
        EXPECT_EQ(test::HandBuiltTexts(f.function), expected) << c.what;
        EXPECT_EQ(changed, !c.after.empty()) << c.what;
    }
}

} // namespace
} // namespace qor

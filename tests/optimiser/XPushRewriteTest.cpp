// The XPUSH/XPUSHI rewriting on functions built by hand: the register table the pass starts from
// and the registers read later are the test's, so each case shows when an immediate gets a
// register of its own, when a register takes another's place and when nothing changes.
#include "optimiser/XPushRewrite.h"

#include "tests/optimiser/support/HandBuiltPass.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

struct XPushRewriteCase {
    const char* what;
    Lines before;
    // Empty: unchanged.
    Lines after;
    // Registers read after every line.
    RegisterMask needed = 0;
    // What the register table says the registers hold where the region starts (register, value).
    std::vector<std::pair<int, std::string>> held = {};
    bool emulateLxs = false;
};

void RunCases(const std::vector<XPushRewriteCase>& cases) {
    for (const XPushRewriteCase& c : cases) {
        test::HandBuiltFunction f(c.before);
        f.options.emulateLxs = c.emulateLxs;
        f.context.needed = c.needed;
        for (const auto& [reg, value] : c.held)
            f.values.registers[static_cast<size_t>(reg)] = value + ":";
        int last = static_cast<int>(f.function.lines.size()) - 1;
        const int lastBefore = last;
        const bool changed = MergeXPush(0, 1, last, f.function, f.facts, f.values, f.context);
        const Lines expected = c.after.empty() ? c.before : c.after;
        EXPECT_EQ(test::HandBuiltTexts(f.function), expected) << c.what;
        EXPECT_EQ(changed, !c.after.empty()) << c.what;
        EXPECT_EQ(last - lastBefore, static_cast<int>(f.function.lines.size() - c.before.size())) << c.what;
    }
}

TEST(XPushRewrite, AnImmediatePushedAgainGetsAFreeRegister) {
    RunCases({
        {"the highest register",
         {"_f", "XPUSHI 5", "XPUSHI 5", "XCALL _g", "XRET"},
         {"_f", "LI R7,5", "XPUSH R7", "XPUSH R7", "XCALL _g", "XRET"}},
        {"not one whose old value is read later",
         {"_f", "XPUSHI 5", "XPUSHI 5", "XCALL _g", "XRET"},
         {"_f", "LI R6,5", "XPUSH R6", "XPUSH R6", "XCALL _g", "XRET"},
         RegisterBit(7)},
        {"not one the table says holds something",
         {"_f", "XPUSHI 5", "XPUSHI 5", "XCALL _g", "XRET"},
         {"_f", "LI R6,5", "XPUSH R6", "XPUSH R6", "XCALL _g", "XRET"},
         0,
         {{7, "_x"}}},
        {"not one used between the pushes",
         {"_f", "XPUSHI 5", "ADD R0,R7", "XPUSHI 5", "XCALL _g", "XRET"},
         {"_f", "LI R6,5", "XPUSH R6", "ADD R0,R7", "XPUSH R6", "XCALL _g", "XRET"}},
        // The loads go in together in front of the first push, the highest register first.
        {"two values, a register each",
         {"_f", "XPUSHI 5", "XPUSHI 9", "XPUSHI 5", "XPUSHI 9", "XCALL _g", "XRET"},
         {"_f", "LI R7,5", "LI R6,9", "XPUSH R7", "XPUSH R6", "XPUSH R7", "XPUSH R6", "XCALL _g", "XRET"}},
        {"none while every register is read later",
         {"_f", "XPUSHI 5", "XPUSHI 5", "XCALL _g", "XRET"},
         {},
         AllRegisters},
        {"none for a value pushed once", {"_f", "XPUSHI 5", "XCALL _g", "XRET"}, {}},
        {"a value pushed once, without immediate pushes",
         {"_f", "XPUSHI 5", "XCALL _g", "XRET"},
         {"_f", "LI R7,5", "XPUSH R7", "XCALL _g", "XRET"},
         0,
         {},
         true},
        {"none before a trace call", {"_f", "XPUSHI 5", "XPUSHI 5", "XCALL ___trace_entryC", "XRET"}, {}},
        {"none for an address relative to the push", {"_f", "XPUSHI $+6", "XPUSHI $+6", "XCALL _g", "XRET"}, {}},
        {"none after the region's last call", {"_f", "XCALL _g", "XPUSHI 5", "XPUSHI 5", "XRET"}, {}},
    });
}

// The table holds where the pushes are: the rig follows no line.
TEST(XPushRewrite, APushTakesTheRegisterThatHoldsItsValue) {
    RunCases({
        {"an immediate a register holds",
         {"_f", "XPUSHI 5", "XCALL _g", "XRET"},
         {"_f", "XPUSH R4", "XCALL _g", "XRET"},
         0,
         {{4, "5"}}},
        {"a register whose value another holds too",
         {"_f", "XPUSH R5", "XCALL _g", "XRET"},
         {"_f", "XPUSH R4", "XCALL _g", "XRET"},
         0,
         {{4, "_x"}, {5, "_x"}}},
        {"a register no other matches", {"_f", "XPUSH R5", "XCALL _g", "XRET"}, {}, 0, {{4, "_y"}, {5, "_x"}}},
    });
}

} // namespace
} // namespace qor

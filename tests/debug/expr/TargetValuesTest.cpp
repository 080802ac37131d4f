// Target values and expression evaluation over the simulated target: values read from and
// written to its memory and Wyx words, writes that must not reach the line, and a line that dies
// under a read, which must give an error and never a value.
#include "debug/expr/DbgValueText.h"
#include "debug/expr/TargetValue.h"

#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/serial/SteppingClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace qor {
namespace {

using dbginfo::ScalarKind;

// A halted QORC242 behind the link (it has Wyx cores), and a small debug database: counter
// (short, 0x100), big (long, 0x102), chars (char[4], 0x300).
class TargetValues : public ::testing::Test {
protected:
    bool Start(const ClockIf* clock = nullptr) {
        sim = std::make_unique<test::LinkOnKyvSim>(clock);
        TargetProfile profile;
        EXPECT_FALSE(ParseTargetProfile(profile, "QORC242").has_value());
        std::string error;
        if (!sim->Start({"--chip", "QORC242"}, TargetLinkTraits{}, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        sim->Link().UseProfile(profile);
        access = std::make_unique<TargetAccess>(sim->Link());
        access->BindChip(profile);
        access->SetRunState(ITargetAccess::RunStateHalted);
        context = std::make_unique<DbgExpressionContext>(info, *access, errors);

        EXPECT_TRUE(info.SelectFile("c*|src|main.c"));
        info.AddGlobal("counter", 0x100, Type("I"), false, true);
        info.AddGlobal("big", 0x102, Type("L"), false, true);
        info.AddGlobal("chars", 0x300, Type("A[4:4]C"), false, true);
        info.FinishTypes();
        return true;
    }
    DebugInfo::BaseType* Type(const char* text) {
        bool iram = false;
        return info.ParseTypeSpec(iram, text, false);
    }
    std::string Ask(const std::string& command) { return sim->Control().Ask(command); }
    DbgValueText Eval(const std::string& text) { return EvaluateDbgValueText(text, *context); }
    TargetLocation At(LocationKind kind, uint32_t address, ScalarKind scalar) {
        TargetLocation location;
        location.Set(kind, address);
        location.type = info.GetScalar(scalar, false);
        return location;
    }

    DebugInfo info;
    std::vector<std::string> errors;
    std::unique_ptr<test::LinkOnKyvSim> sim;
    std::unique_ptr<TargetAccess> access;
    std::unique_ptr<DbgExpressionContext> context;
};

TEST_F(TargetValues, ValuesAreReadAndWrittenInTheTargetsMemory) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(Ask("set-mem 100 7 0 1234 5678"), "ok");
    ASSERT_EQ(Ask("set-mem 300 6261 6463"), "ok");
    EXPECT_EQ(Eval("counter").text, "7 (0x0007)");
    EXPECT_EQ(Eval("big").text, "305419896 (0x12345678)");
    EXPECT_EQ(Eval("chars[3]").text, "100 (0x64)");
    EXPECT_EQ(Eval("chars").text, "\"abcd\"");

    // A long goes high word first, as it is read.
    ASSERT_TRUE(TargetValue(*access, At(LocationKind::DataPage, 0x102, ScalarKind::Long)).WriteValue(0xAABBCCDD));
    EXPECT_EQ(Ask("dump mem 102 2"), "AABB CCDD");
    EXPECT_EQ(Eval("big").text, "-1430532899 (0xAABBCCDD)");
}

TEST_F(TargetValues, WyxShortsAreTheUpperBitsOfTheWord) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(Ask("set-dsp 8340010 123456"), "ok");
    EXPECT_EQ(Eval("(short*)'52:16").text, "4660 (0x1234)");
    EXPECT_EQ(Eval("'52:16").text, "1193046 (0x123456)");
    ASSERT_TRUE(TargetValue(*access, At(LocationKind::WyxMemory, 0x08340010, ScalarKind::Short)).WriteValue(0x4321));
    EXPECT_EQ(Ask("dump dsp 8340010"), "432100");
}

TEST_F(TargetValues, WritesOutOfRangeSendNothing) {
    ASSERT_TRUE(Start());
    sim->Settle();
    const size_t before = sim->Transcript().size();
    EXPECT_FALSE(TargetValue(*access, At(LocationKind::IoRegister, 256, ScalarKind::Short)).WriteValue(1));
    EXPECT_FALSE(TargetValue(*access, At(LocationKind::InternalRam, 1024, ScalarKind::Short)).WriteValue(1));
    EXPECT_FALSE(TargetValue(*access, At(LocationKind::CoreRegister, 22, ScalarKind::Short)).WriteValue(1));
    sim->Settle();
    EXPECT_EQ(sim->Transcript().size(), before);
    ASSERT_TRUE(TargetValue(*access, At(LocationKind::IoRegister, 255, ScalarKind::Short)).WriteValue(0x1234));
    EXPECT_EQ(Ask("dump io FF"), "1234");
}

TEST_F(TargetValues, AReadOnADeadLineIsAnErrorNeverZero) {
    test::SteppingClock stepping(20);
    ASSERT_TRUE(Start(&stepping));
    ASSERT_EQ(Ask("set-mem 100 0"), "ok");
    EXPECT_EQ(Eval("counter").text, "0 (0x0000)");
    ASSERT_EQ(Ask("fault dead"), "ok");
    const DbgValueText result = Eval("counter");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, "Unable to fetch Address 100 (S@data)");
    EXPECT_FALSE(sim->Link().Linked());
    // Later reads stay errors; nothing shows the 0 the word held.
    EXPECT_FALSE(Eval("counter+1").ok);
    ChangeMark mark;
    EXPECT_FALSE(TargetValue(*access, At(LocationKind::FullAddress, 0x100, ScalarKind::Short)).UpdateChangeMark(mark));
    EXPECT_EQ(mark.state, ChangeMark::NeverRead);
}

} // namespace
} // namespace qor

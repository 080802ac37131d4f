// TargetValue on an in-memory target: locations resolved through the page registers, the size
// and range rules of reads and writes, the torn 32-bit write, registers, change marks and the
// texts of locations.
#include "debug/expr/TargetValue.h"

#include "common/UnknownValue.h"
#include "debug/info/DebugInfo.h"
#include "tests/debug/support/RecordingTargetAccess.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

namespace R = CoreRegister;
using dbginfo::ScalarKind;

// Every test starts with a halted core and these page registers, and the full addresses expected
// below are worked out from them. Changing a value here changes those expectations too.
class DbgExprEvalTargetValue : public ::testing::Test {
protected:
    DbgExprEvalTargetValue() {
        target.SetRunState(ITargetAccess::RunStateHalted);
        target.SetRegister(R::DP0H, 0x8E1);
        target.SetRegister(R::DP1H, 0x2);
        target.SetRegister(R::XSPH, 0x8E2);
        target.SetRegister(R::BP, 0x300);
    }
    TargetLocation At(LocationKind kind, uint32_t address, ScalarKind scalar) {
        TargetLocation location;
        location.Set(kind, address);
        location.type = info.GetScalar(scalar, false);
        return location;
    }
    // The list of calls grows through the whole test, so compare the count before and after a step
    // instead of using it alone.
    size_t Writes() const {
        size_t count = 0;
        for (const std::string& call : target.Calls())
            count += call.rfind("Write", 0) == 0 ? 1 : 0;
        return count;
    }

    DebugInfo info;
    test::RecordingTargetAccess target;
};

TEST_F(DbgExprEvalTargetValue, PagedKindsResolveThroughThePageRegisters) {
    struct Case {
        LocationKind kind;
        uint32_t address;
        uint32_t offset;
        LocationKind resolved;
        uint32_t full;
        const char* text;
    };
    // A full address has the page in its upper 16 bits. DataPage takes it from DP0H, ConstantPage
    // from DP1H and FrameLocal from XSPH, while ConstantZero uses page 0. A frame address is a
    // signed distance from BP: 0xFFFFFFFE is -2, so 0x300 - 2 gives 0x2FE in page 0x8E2. The
    // offset is added to the address, as in 0x10 + 2 = 0x12.
    const Case cases[] = {
        {LocationKind::ConstantPage, 0x10, 0, LocationKind::FullAddress, 0x00020010, "0002:0010"},
        {LocationKind::ConstantZero, 0x10, 2, LocationKind::FullAddress, 0x00000012, "0000:0012"},
        {LocationKind::DataPage, 0x100, 0, LocationKind::FullAddress, 0x08E10100, "08E1:0100"},
        {LocationKind::FrameLocal, 0xFFFFFFFE, 0, LocationKind::FullAddress, 0x08E202FE, "08E2:02FE"},
        {LocationKind::FullAddress, 0x00050010, 1, LocationKind::FullAddress, 0x00050011, "0005:0011"},
        {LocationKind::Literal, 42, 0, LocationKind::Literal, 42, "2A"},
        {LocationKind::IoRegister, 0x10, 0, LocationKind::IoRegister, 0x10, "P:0010"},
        {LocationKind::InternalRam, 0x200, 0, LocationKind::InternalRam, 0x200, "I:0200"},
        {LocationKind::WyxMemory, 0x08340010, 0, LocationKind::WyxMemory, 0x08340010, "WYX:0834:0010"},
        {LocationKind::Invalid, 0x10, 0, LocationKind::Invalid, 0, "void"},
    };
    for (const Case& c : cases) {
        TargetValue value(target, At(c.kind, c.address, ScalarKind::Short), c.offset);
        uint32_t full = 0;
        EXPECT_EQ(value.ResolveAddress(full), c.resolved) << c.text;
        // An invalid location has no address to compare, but it can still be described, as "void".
        if (c.resolved != LocationKind::Invalid) {
            EXPECT_EQ(full, c.full) << c.text;
        }
        std::string text;
        EXPECT_TRUE(value.DescribeAddress(text));
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    // For a core register the description fails, yet the text is set all the same.
    EXPECT_FALSE(TargetValue(target, At(LocationKind::CoreRegister, 5, ScalarKind::Short)).DescribeAddress(text));
    EXPECT_EQ(text, "???");

    // A running core, or a page register that cannot be read, resolves nothing.
    uint32_t full = 0;
    target.SetRegister(R::DP1H, UnknownValue);
    EXPECT_EQ(TargetValue(target, At(LocationKind::ConstantPage, 1, ScalarKind::Short)).ResolveAddress(full),
              LocationKind::Invalid);
    // DP0H can still be read here, so only the run state can make this location invalid.
    target.SetRunState(ITargetAccess::RunStateHalted - 1);
    EXPECT_EQ(TargetValue(target, At(LocationKind::DataPage, 1, ScalarKind::Short)).ResolveAddress(full),
              LocationKind::Invalid);
}

TEST_F(DbgExprEvalTargetValue, WritesOutsideIoAndInternalRamFailWithoutTouchingTheTarget) {
    const uint16_t iramLimit = static_cast<uint16_t>(TargetValue::LastIramWord);
    struct Case {
        LocationKind kind;
        uint32_t address;
        ScalarKind scalar;
        bool written;
    };
    // A Short takes one word and a Long two, and the last word has to be inside the range as well:
    // address 255 takes a Short but not a Long. A Char is refused both in an I/O register and at a
    // full address, and a literal has no place to write to.
    const Case cases[] = {
        {LocationKind::IoRegister, 255, ScalarKind::Short, true},
        {LocationKind::IoRegister, 256, ScalarKind::Short, false},
        {LocationKind::IoRegister, 255, ScalarKind::Long, false}, // its second word would be 256
        {LocationKind::IoRegister, 10, ScalarKind::Char, false},
        {LocationKind::InternalRam, iramLimit, ScalarKind::Short, true},
        {LocationKind::InternalRam, iramLimit + 1u, ScalarKind::Short, false},
        {LocationKind::InternalRam, iramLimit, ScalarKind::Long, false},
        {LocationKind::Literal, 5, ScalarKind::Short, false},
        {LocationKind::FullAddress, 0x100, ScalarKind::Char, false},
    };
    for (const Case& c : cases) {
        // The count shows that a refused write never reached the target, not even with the first
        // word of a Long. The accepted cases are all Shorts, hence exactly one write.
        const size_t before = Writes();
        EXPECT_EQ(TargetValue(target, At(c.kind, c.address, c.scalar)).WriteValue(0x1234), c.written) << c.address;
        EXPECT_EQ(Writes() - before, c.written ? 1u : 0u) << c.address;
    }
    // I/O registers and internal RAM keep the low word first.
    ASSERT_TRUE(TargetValue(target, At(LocationKind::IoRegister, 20, ScalarKind::Long)).WriteValue(0x12345678));
    EXPECT_EQ(target.Io(20), 0x5678);
    EXPECT_EQ(target.Io(21), 0x1234);
    uint32_t value = 0;
    ASSERT_TRUE(TargetValue(target, At(LocationKind::IoRegister, 20, ScalarKind::Long)).ReadValue(value));
    EXPECT_EQ(value, 0x12345678u);
}

TEST_F(DbgExprEvalTargetValue, ATornLongWriteReportsFailureWithItsFirstWordWritten) {
    const TargetLocation big = At(LocationKind::FullAddress, 0x400, ScalarKind::Long);
    // Memory keeps the high word first, the reverse of I/O registers and internal RAM: 0x1234 goes
    // to 0x400 and 0x5678 to 0x401.
    ASSERT_TRUE(TargetValue(target, big).WriteValue(0x12345678));
    EXPECT_EQ(target.Memory(0x400), 0x1234);
    EXPECT_EQ(target.Memory(0x401), 0x5678);
    // Only the second word fails. The first one is already written by then and is not put back, so
    // a false result does not mean that memory is unchanged.
    target.FailMemoryAt(0x401);
    EXPECT_FALSE(TargetValue(target, big).WriteValue(0xAABBCCDD));
    EXPECT_EQ(target.Memory(0x400), 0xAABB);
    uint32_t value = 0;
    EXPECT_FALSE(TargetValue(target, big).ReadValue(value));
}

TEST_F(DbgExprEvalTargetValue, RegistersAndTheRegisterByteThatNamesNone) {
    target.SetRegister(3, 0x1234);
    target.SetRegister(4, 0xABCD);
    uint32_t value = 0;
    // The low byte of the address names the register, here 3. The high byte 0x16 is 22, the number
    // that names no register.
    ASSERT_TRUE(TargetValue(target, At(LocationKind::CoreRegister, 0x1603, ScalarKind::Short)).ReadValue(value));
    EXPECT_EQ(value, 0x1234u);
    // In a pair the low byte names the register of the low word and the high byte that of the high
    // word: register 3 gives 0x1234 and register 4 gives 0xABCD.
    ASSERT_TRUE(TargetValue(target, At(LocationKind::CoreRegisterPair, 0x0403, ScalarKind::Long)).ReadValue(value));
    EXPECT_EQ(value, 0xABCD1234u);
    EXPECT_FALSE(TargetValue(target, At(LocationKind::CoreRegister, 22, ScalarKind::Short)).ReadValue(value));
    // A failed read does not leave the old value behind; it stores UnknownValue over the result of
    // the read before.
    EXPECT_EQ(value, UnknownValue);
    EXPECT_FALSE(TargetValue(target, At(LocationKind::CoreRegister, 22, ScalarKind::Short)).WriteValue(1));

    // A write splits the value the same way: the low word 0x2222 goes to register 3 and the high
    // word 0x1111 to register 4.
    ASSERT_TRUE(
        TargetValue(target, At(LocationKind::CoreRegisterPair, 0x0403, ScalarKind::Long)).WriteValue(0x11112222));
    EXPECT_EQ(target.GetCoreRegister(3), 0x2222u);
    EXPECT_EQ(target.GetCoreRegister(4), 0x1111u);
    // Writing the value a register already holds is no failure.
    EXPECT_TRUE(TargetValue(target, At(LocationKind::CoreRegister, 0x1603, ScalarKind::Short)).WriteValue(0x2222));
}

TEST_F(DbgExprEvalTargetValue, ChangeMarksCompareWithTheLastRead) {
    const TargetLocation word = At(LocationKind::FullAddress, 0x500, ScalarKind::Short);
    target.SetMemory(0x500, 7);
    ChangeMark mark;
    // The first read has nothing to compare with, so it only stores the value and reports no
    // change.
    ASSERT_TRUE(TargetValue(target, word).UpdateChangeMark(mark));
    EXPECT_EQ(mark.state, ChangeMark::Unchanged);
    EXPECT_EQ(mark.value, 7u);
    // Up to date: left alone until the views ask for a new read.
    target.SetMemory(0x500, 8);
    ASSERT_TRUE(TargetValue(target, word).UpdateChangeMark(mark));
    EXPECT_EQ(mark.state, ChangeMark::Unchanged);
    // Only this state makes the next update read the target; the 8 it finds is then compared with
    // the stored 7.
    mark.state = ChangeMark::ReadAgain;
    ASSERT_TRUE(TargetValue(target, word).UpdateChangeMark(mark));
    EXPECT_EQ(mark.state, ChangeMark::Changed);
    EXPECT_EQ(mark.value, 8u);
    // A failed read leaves the mark as it was.
    mark.state = ChangeMark::ReadAgain;
    target.FailMemoryAt(0x500);
    EXPECT_FALSE(TargetValue(target, word).UpdateChangeMark(mark));
    // Because the request stays in place, the next update tries the read again.
    EXPECT_EQ(mark.state, ChangeMark::ReadAgain);

    // Update applies the same rule without a target: the first value is taken as the starting
    // point, and a different second one is a change.
    ChangeMark fresh;
    fresh.Update(5);
    EXPECT_EQ(fresh.state, ChangeMark::Unchanged);
    fresh.Update(6);
    EXPECT_EQ(fresh.state, ChangeMark::Changed);
}

TEST_F(DbgExprEvalTargetValue, StringsStopAtZeroRefuseUnprintableAndStayBounded) {
    DebugInfo::BaseType* wide = info.GetScalar(ScalarKind::Short, false);
    TargetLocation at = At(LocationKind::FullAddress, 0x600, ScalarKind::Char);
    std::string text;
    // With a Char type a word holds two characters, the low byte first: 'a' and a tab, then 'b'
    // and the zero that ends the string. The tab comes back as a backslash and a t.
    target.SetMemory(0x600, 'a' | ('\t' << 8));
    target.SetMemory(0x601, 'b');
    ASSERT_TRUE(TargetValue(target, at).ReadString(text, 25, -1));
    EXPECT_EQ(text, "a\\tb");
    // With a two-byte type each word is one character and its high byte is ignored, so the tab
    // disappears from the result.
    at.type = wide;
    ASSERT_TRUE(TargetValue(target, at).ReadString(text, 25, -1));
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(TargetValue(target, at).ReadString(text, 25, 0));
    // A control character without a readable form makes the whole read fail.
    target.SetMemory(0x602, 0x01);
    at.address = 0x602;
    EXPECT_FALSE(TargetValue(target, at).ReadString(text, 25, -1));
    // Memory without a zero: the read ends with the characters the caller can show.
    for (uint32_t a = 0x700; a < 0x800; ++a)
        target.SetMemory(a, 'x');
    at.address = 0x700;
    // At most maximum - 1 characters come before the dots: 3 gives "xx...", while 1, 0 and -5 give
    // the dots alone. Too small a maximum is no failure.
    for (int maximum : {-5, 0, 1, 3}) {
        ASSERT_TRUE(TargetValue(target, at).ReadString(text, maximum, -1)) << maximum;
        EXPECT_EQ(text, std::string(maximum > 1 ? static_cast<size_t>(maximum - 1) : 0, 'x') + "...") << maximum;
    }
    // Structures of two characters.
    bool iram = false;
    // The type refers to the tag before the tag is defined, so the definition and FinishTypes have
    // to come before the read that uses it.
    DebugInfo::BaseType* pair = info.ParseTypeSpec(iram, "S[tagCHAR2]", false);
    info.OpenTag("tagCHAR2", 1, false);
    info.CloseTag();
    info.FinishTypes();
    // Both characters of the structure are in one word, the low byte first, and the zero word
    // after it ends the string.
    target.SetMemory(0x800, 'h' | ('i' << 8));
    target.SetMemory(0x801, 0);
    at.type = pair;
    at.address = 0x800;
    ASSERT_TRUE(TargetValue(target, at).ReadString(text, 25, 4));
    EXPECT_EQ(text, "hi");
}

} // namespace
} // namespace qor

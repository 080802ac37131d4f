/*
 * Predicts the address the core executes after a given instruction, for stepping into or over
 * calls. An ordered table of masks turns the opcode into a flow class, and Next computes the
 * successor for that class from registers, code words and stack contents read from the stopped
 * target. The read helpers share `failed_`: NextKyvAddress clears it, a failed read sets it, and
 * the result then becomes UnknownValue, so Next needs no checks of its own. IsKyvFlowInstruction
 * uses the same classes without touching the target.
 */
#include "debug/session/KyvFlow.h"

#include "debug/target/CoreRegisters.h"
#include "debug/target/ITargetAccess.h"

#include <array>

namespace qor {
namespace {

// The QORCxxx target group's bit in a chip class's target mask.
constexpr uint32_t QorcTargetGroup = 0x0010;

// Mask, value and class; the first matching row wins, so narrow rows must stand before wide ones.
// 0xE612 has to meet 0xE600 (class 19) before 0xE000 (class 18). The last row has mask 0 and
// catches every other opcode as class 0.
constexpr std::array<KyvFlowRow, 36> Rows = {{
    {false, 0xF800, 0x6800, 3},  {false, 0xFF00, 0x7800, 4},  {false, 0xFF00, 0x7900, 1},  {false, 0xF000, 0xB000, 5},
    {false, 0xFEFF, 0xC04C, 1},  {false, 0xFFFF, 0xC24C, 6},  {true, 0xFFFF, 0xC24E, 7},   {false, 0xFFFF, 0xC44E, 8},
    {false, 0xFFFF, 0xC54E, 9},  {false, 0xF8FF, 0xC049, 10}, {false, 0xF8FF, 0xC04B, 11}, {true, 0xF8FF, 0xD04D, 0},
    {false, 0xF8F8, 0xD048, 1},  {false, 0xFFFE, 0xD0CC, 1},  {false, 0xFFFF, 0xD0CE, 12}, {false, 0xFFFF, 0xD0CF, 13},
    {false, 0xFFFF, 0xD1CA, 14}, {false, 0xFEF8, 0xD2C8, 1},  {false, 0xFFF8, 0xD5C8, 15}, {true, 0xFFF8, 0xD6C8, 16},
    {true, 0xFFF8, 0xD7C8, 17},  {false, 0xFF00, 0xE600, 19}, {false, 0xFF00, 0xE700, 0},  {false, 0xF800, 0xE000, 18},
    {false, 0xF800, 0xE800, 20}, {true, 0xF8EB, 0xF880, 1},   {true, 0xF8FE, 0xF8C0, 1},   {true, 0xF8FF, 0xF8C6, 21},
    {true, 0xF8F8, 0xF8D0, 1},   {true, 0xF8FE, 0xF8E2, 1},   {true, 0xF8FF, 0xF8E7, 22},  {true, 0xF8FF, 0xF8F1, 2},
    {true, 0xF8FC, 0xF8F0, 1},   {true, 0xF8FE, 0xF8F4, 1},   {true, 0xF8FF, 0xF8F6, 1},   {false, 0x0000, 0x0000, 0},
}};

// The words before a jump through a register that mark it as the far-jump sequence of chips
// with the extended stack.
constexpr uint16_t FarJumpFirst = 0x7E0D, FarJumpSecond = 0x7E0E, FarJumpThird = 0x7F0D;
// Stub words: a prefix, the words that may follow it, the long jump and the QORCxxx far jump.
constexpr uint16_t StubPrefixMask = 0xF8FF, StubPrefix = 0x800D;
// Matches the words 0xC000 to 0xC7FF.
constexpr uint16_t StubFollowerMask = 0xF800, StubFollower = 0xC000;
constexpr uint16_t LongJump = 0xD0CF;
// The three bits left out of the mask carry the bank of the far jump's target.
constexpr uint16_t FarJumpMask = 0xFFF8, FarJump = 0xD6C8;
// The far-return stub: a load, the return through __XRET's address.
constexpr uint16_t ReturnStubFirstMask = 0xFF00, ReturnStubFirst = 0x0700, ReturnStubSecond = 0xD0CE;

constexpr uint32_t LongJumpBankMask = 0xF0000;
constexpr uint32_t FlagZero = 1u << 1, FlagSign = 1u << 2, FlagOverflow = 1u << 3, FlagCarry = 1u << 4;

// Adds in 64 bits with sign, so negative distances work on the unsigned address: 0x500 and -3 give
// 0x4FD.
uint32_t Offset(uint32_t address, int32_t delta) {
    return static_cast<uint32_t>(static_cast<int64_t>(address) + delta);
}

// The low byte is a signed distance in words: 0xFC means -4.
int32_t Signed8(uint16_t opcode) {
    return static_cast<int8_t>(opcode & 0xFF);
}

int32_t Signed16(uint32_t word) {
    return static_cast<int16_t>(word & 0xFFFF);
}

} // namespace

std::span<const KyvFlowRow> KyvFlowClassTable() {
    return Rows;
}

// Rows for QORCxxx only are skipped on other chips: 0xD6C8 is class 16 on a QORCxxx and falls
// through to class 0 elsewhere.
int KyvFlowClass(uint16_t opcode, const CpuClass& chip) {
    const bool qorc = (chip.classMask & QorcTargetGroup) != 0;
    for (const KyvFlowRow& row : Rows) {
        if ((!row.qorcOnly || qorc) && (opcode & row.mask) == row.value)
            return row.flowClass;
    }
    return 0;
}

// The classes that depend on `callFlag` are those Next can either enter or step past. The
// unconditional relative jumps, classes 4 and 8, give false with either flag.
bool IsKyvFlowInstruction(uint16_t opcode, bool callFlag, const CpuClass& chip) {
    switch (KyvFlowClass(opcode, chip)) {
    case 3:
    case 5:
    case 7:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case 18:
    case 20:
    case 21:
    case 22:
        return true;
    case 6:
    case 9:
    case 13:
    case 16:
    case 17:
    case 19:
        return callFlag;
    default:
        return false;
    }
}

// A failed read still returns UnknownValue and the calculation goes on with it; NextKyvAddress
// throws that result away.
uint32_t KyvFlow::R(int index) {
    const uint32_t value = target_.GetCoreRegister(index);
    if (value == UnknownValue)
        failed_ = true;
    return value;
}

// After the masking a failed read looks like an ordinary word, so only `failed_` tells them apart.
uint32_t KyvFlow::Code(uint32_t address) {
    const uint32_t value = target_.ReadMemoryWord(address);
    if (value == UnknownValue)
        failed_ = true;
    return value & 0xFFFF;
}

// Joins page and offset: low 0x1234 with high 2 reads 0x21234.
uint32_t KyvFlow::XtMem(uint32_t low, uint32_t high) {
    return Code(((high & 0xFFFF) << 16) | (low & 0xFFFF));
}

uint32_t KyvFlow::Iram(uint32_t address) {
    const uint32_t value = target_.ReadIramWord(static_cast<uint16_t>(address));
    if (value == UnknownValue)
        failed_ = true;
    return value;
}

// Takes the word above the one BP points to, in the page XSPH names. XtMem cuts the sum to 16
// bits, so it stays in that page.
uint32_t KyvFlow::CallerReturnAddress() {
    return XtMem(R(CoreRegister::BP) + 1, R(CoreRegister::XSPH));
}

// The entry point for callers: clearing `failed_` first keeps a failure of an earlier call from
// spoiling this one.
uint32_t KyvFlow::NextKyvAddress(uint16_t opcode, uint32_t address, bool over) {
    failed_ = false;
    const uint32_t next = Next(opcode, address, over);
    return failed_ ? UnknownValue : next;
}

// Looks through a stub to the code it jumps to. With 0x800D, 0xC000, 0xD0CF, 0x1234 at 0x10500 it
// returns 0x11234. If no jump follows, the given target comes back unchanged, even when prefix
// words were skipped.
uint32_t KyvFlow::FollowJumpStub(uint32_t target) {
    uint32_t at = target;
    uint32_t word = Code(at);
    if ((word & StubPrefixMask) == StubPrefix) {
        word = Code(++at);
        // The count bounds the reads when the target is ordinary code that happens to look like a
        // long prefix.
        for (int i = 0; i < MaxStubPrefixWords && (word & StubFollowerMask) == StubFollower; ++i)
            word = Code(++at);
    }
    if (word == LongJump)
        return Code(at + 1) | (at & LongJumpBankMask);
    if (Qorc() && (word & FarJumpMask) == FarJump)
        return Code(at + 1) | ((word & 7u) << 16);
    return target;
}

// All three words must match, the third being the address of `xret`; if that is not known, no stub
// is recognized. A match means control goes on to the caller, whose address lies on the XDATA
// stack.
uint32_t KyvFlow::FollowReturnStub(uint32_t target) {
    if ((Code(target) & ReturnStubFirstMask) == ReturnStubFirst && Code(target + 1) == ReturnStubSecond &&
        runtime_.xret != UnknownValue && Code(target + 2) == runtime_.xret)
        return CallerReturnAddress();
    return target;
}

// `a` is the address of the opcode, which has not been executed yet, so registers and flags hold
// the values it will see. `over` passes a call instead of entering it.
uint32_t KyvFlow::Next(uint16_t opcode, uint32_t a, bool over) {
    const int32_t d8 = Signed8(opcode);
    const uint32_t bank = a & LongJumpBankMask;
    const int reg = (opcode >> 8) & 7;
    auto flag = [&](uint32_t bit) { return (R(CoreRegister::Flags) & bit) != 0; };
    switch (KyvFlowClass(opcode, chip_)) {
    case 0:
        return a + 1;
    case 1:
        return a + 2;
    case 2:
        return a + 3;
    case 3: // decrement and loop while not zero
        // Stepping over a backward loop goes to the word behind it, so the whole loop runs.
        if (over && d8 < 0)
            return a + 1;
        // The register is read before the decrement, so 1 means the loop ends now. 0x6AFC at 0x500
        // with R2 at 5 goes to 0x501 - 4 = 0x4FD.
        return R(reg) == 1 ? a + 1 : Offset(a + 1, d8);
    case 4:
        return Offset(a + 1, d8);
    case 5: {
        // The class's opcodes yield only 6 or 7 here: 0xB0xx jumps when the register is zero,
        // 0xB8xx when it is not.
        const int c = (opcode >> 11) & 7;
        bool jump = false;
        if (c == 6)
            jump = R(reg) == 0;
        else if (c == 7)
            jump = R(reg) != 0;
        return jump ? Offset(a + 1, d8) : a + 1;
    }
    case 6:
        return over ? a + 2 : Code(a + 1) | bank;
    case 7:
        return Iram(R(CoreRegister::SP));
    case 8:
        return Offset(a + 2, Signed16(Code(a + 1)));
    case 9:
        return over ? a + 2 : Offset(a + 2, Signed16(Code(a + 1)));
    case 10: {
        uint32_t t = (R(reg) & 0xFFFF) | bank;
        // With the three marking words in front, the jump acts as a call: stepping over stops
        // behind it, stepping in looks through a stub at its target.
        if ((chip_.flags & CpuFlag::ExtendedStack) && Code(a - 3) == FarJumpFirst && Code(a - 2) == FarJumpSecond &&
            Code(a - 1) == FarJumpThird) {
            if (over)
                return a + 1;
            t = FollowJumpStub(t);
        }
        // Targets below LowestUserCode are not followed; the step goes to the next word instead.
        return t < LowestUserCode ? a + 1 : t;
    }
    case 11:
        if (over)
            return a + 1;
        return (R(reg) & 0xFFFF) + (Qorc() ? (R(CoreRegister::DP1H) & 0xFFFF) << 16 : 0);
    case 12: {
        const uint32_t w = XtMem(a + 1, 0);
        // A jump to the `xret` routine is a return, so the next address is the caller's from the
        // XDATA stack.
        if (runtime_.xret != UnknownValue && w == runtime_.xret)
            return CallerReturnAddress();
        const uint32_t t = Code(a + 1) | bank;
        return t >= LowestUserCode ? t : a + 2;
    }
    case 13: {
        const uint32_t w = XtMem(a + 1, 0);
        // Calls into the excluded range are passed even when stepping in. Both ends must be known;
        // the end itself is outside.
        if (runtime_.excludedStart != UnknownValue && runtime_.excludedEnd != UnknownValue &&
            w >= runtime_.excludedStart && w < runtime_.excludedEnd)
            return a + 2;
        // The word after an `xcall` call is the real target, so the sequence is three words long
        // and stepping over lands at `a + 3`.
        if (runtime_.xcall != UnknownValue && w == runtime_.xcall)
            return over ? a + 3 : XtMem(a + 2, 0);
        // The target is in a register whose number sits in bits 8 to 10 of the word before the
        // call.
        if (runtime_.ptrFunc != UnknownValue && w == runtime_.ptrFunc)
            return over ? a + 2 : FollowJumpStub(R((Code(a - 1) >> 8) & 7) & 0xFFFF);
        if (over)
            return a + 2;
        const uint32_t t = Code(a + 1) | bank;
        return t >= LowestUserCode ? t : a + 2;
    }
    case 14:
        return FollowReturnStub(Iram(R(CoreRegister::SP)));
    case 15: {
        uint32_t t = CallerReturnAddress();
        // On a QORCxxx the top three bits of the word at BP become address bits 16 to 18: 0x4000
        // adds 0x20000.
        if (Qorc())
            t |= (XtMem(R(CoreRegister::BP), R(CoreRegister::XSPH)) & 0xE000) << 3;
        return t;
    }
    case 16:
    case 17:
        // The low three opcode bits are the bank: 0xD6CB followed by 0x2000 leads to 0x32000.
        return over ? a + 2 : Code(a + 1) | ((opcode & 7u) << 16);
    case 18:
    case 19: {
        bool taken = false;
        switch (reg) {
        case 0:
            taken = flag(FlagCarry);
            break;
        case 1:
            taken = !flag(FlagCarry);
            break;
        case 2:
            taken = flag(FlagZero);
            break;
        case 3:
            taken = !flag(FlagZero);
            break;
        case 4:
            taken = flag(FlagSign);
            break;
        case 5:
            taken = !flag(FlagSign);
            break;
        case 6:
            // Condition 6 is the unconditional relative call: taken when stepping in, passed when
            // stepping over.
            taken = !over;
            break;
        default:
            return a + 1;
        }
        return taken ? Offset(a + 1, d8) : a + 1;
    }
    case 20: {
        // Tests one bit of R4 to R7 and skips forward if it is clear; opcode bit 7 reverses the
        // test. 0xEB25 tests bit 10 of R5: clear goes to `a + 7`, set to `a + 1`.
        uint32_t v = R(((opcode >> 9) & 3) + 4);
        if (opcode & 0x80)
            v = ~v;
        const int bit = ((opcode >> 4) & 7) + ((opcode & 0x100) ? 8 : 0);
        return ((v >> bit) & 1) == 0 ? a + 2 + (opcode & 0xFu) : a + 1;
    }
    case 21:
        return over ? a + 1 : (R(reg) & 0xFFFF) | ((R(CoreRegister::DP1H) & 0xFFFF) << 16);
    case 22: {
        // Signed conditions: equal sign and overflow flags mean greater or equal. The distance is
        // a full word counted from `a + 2`, so 0xFFF0 at 0x600 leads to 0x5F2.
        const bool s = flag(FlagSign), ovf = flag(FlagOverflow), z = flag(FlagZero);
        bool taken = false;
        switch (reg) {
        case 0:
            taken = !ovf;
            break;
        case 1:
            taken = ovf;
            break;
        case 2:
            taken = s == ovf && !z;
            break;
        case 3:
            taken = s == ovf;
            break;
        case 4:
            taken = s != ovf;
            break;
        case 5:
            taken = s != ovf || z;
            break;
        case 6:
            taken = !z;
            break;
        default:
            taken = z;
            break;
        }
        return taken ? Offset(a + 2, Signed16(Code(a + 1))) : a + 2;
    }
    default:
        return a + 1;
    }
}

} // namespace qor

/*
 * Works out where the monitor saved each register and packs or unpacks the context word that holds
 * frame base and flags. The answers depend on the chip family and on whether the alternate save
 * area is in use. Nothing here reads the chip: FrameBaseOf takes the base from a context word, the
 * caller puts it in a CoreFrameLayout, and LocateCoreRegister turns that and a register index into
 * an address.
 */
#include "debug/target/CoreRegisters.h"

#include "debug/link/MonitorProtocol.h"

namespace qor {
namespace {

bool IsQorC(uint16_t family) {
    return family == monitor::FamilyQorCxxx;
}
bool IsQorA42x(uint16_t family) {
    return family == monitor::FamilyQorA42x;
}

// The chips before the QORCxxx keep Z, S and CY in context bits 8 to 10.
constexpr int ZeroBit = 8, SignBit = 9, CarryBit = 10;
// Shifting by 10 brings context bits 11, 12 and 14 onto CoreFlag's Zero, Sign and Carry, so this
// family needs no mapping bit by bit.
constexpr int QorcFlagShift = 10;

RegisterLocation Word(uint16_t address) {
    return {RegisterSource::Word, address, 0, false};
}

} // namespace

uint16_t FrameBaseOf(uint16_t familyId, uint32_t context) {
    // The mask keeps the flags out of the base: 0x0130 gives 0x130 on a QORCxxx, but 0x30
    // elsewhere, where bit 8 is the zero flag.
    return static_cast<uint16_t>(context & (IsQorC(familyId) ? 0x3FFu : 0xFFu));
}

uint32_t FlagsOfContext(uint16_t familyId, uint32_t context) {
    if (IsQorC(familyId))
        return context >> QorcFlagShift;
    uint32_t flags = 0;
    if (context & (1u << ZeroBit))
        flags |= CoreFlag::Zero;
    if (context & (1u << SignBit))
        flags |= CoreFlag::Sign;
    if (context & (1u << CarryBit))
        flags |= CoreFlag::Carry;
    return flags;
}

uint32_t ContextOf(uint16_t familyId, uint32_t flags, uint16_t frameBase) {
    // The frame base is not masked, so it must fit in 10 bits here and in 8 bits for the other
    // families, or it would run into the flags.
    if (IsQorC(familyId))
        return (flags << QorcFlagShift) | frameBase;
    uint32_t context = frameBase;
    if (flags & CoreFlag::Zero)
        context |= 1u << ZeroBit;
    if (flags & CoreFlag::Sign)
        context |= 1u << SignBit;
    if (flags & CoreFlag::Carry)
        context |= 1u << CarryBit;
    return context;
}

uint16_t StackPointerOf(const CoreFrameLayout& layout) {
    if (layout.bank)
        return layout.frameBase;
    // The frame takes 13 words, or 17 on the QORA42x: base 0x20 gives 0x2D or 0x31.
    return static_cast<uint16_t>(layout.frameBase + (IsQorA42x(layout.familyId) ? 17 : 13));
}

RegisterLocation LocateCoreRegister(const CoreFrameLayout& layout, int index) {
    using namespace CoreRegister;
    const uint16_t base = layout.frameBase;
    const bool a42 = IsQorA42x(layout.familyId);
    const uint16_t bank = layout.bank ? MonitorFrame::BankBase : 0;
    // The index of R0 to R7 is also the offset. With frame base 0x20, R3 lies in word 0x27, or
    // 0x2B on the QORA42x.
    if (index >= R0 && index < DR4)
        return Word(layout.bank ? static_cast<uint16_t>(bank + index)
                                : static_cast<uint16_t>(base + (a42 ? 8 : 4) + index));
    if (index >= DR4 && index <= DR7) {
        if (!IsQorC(layout.familyId))
            return {};
        // Word pair 2n + 8 / 2n + 9 with n the register's index (8 to 11): internal RAM 24 to 31.
        // Read so until a chip shows otherwise.
        const uint16_t low = static_cast<uint16_t>(bank + 2 * index + 8);
        return {RegisterSource::WordPair, low, static_cast<uint16_t>(low + 1), false};
    }
    switch (index) {
    case DP0L:
    case DP0H:
        if (layout.bank)
            return Word(static_cast<uint16_t>(bank + 8 + (index - DP0L)));
        return Word(static_cast<uint16_t>(base + (a42 ? 6 : 0) + (index - DP0L)));
    case DP1L:
    case DP1H:
        if (layout.bank)
            return Word(static_cast<uint16_t>(bank + 0xA + (index - DP1L)));
        // On the QORA42x DP1 lies in the fixed words 10 and 11 outside the frame, so the base is
        // not added.
        return Word(static_cast<uint16_t>(a42 ? 10 + (index - DP1L) : base + 2 + (index - DP1L)));
    case XSPL:
        // XSPL, XSPH and BP are not in the frame either: they keep words 14, 15 and 13, counted
        // from 0x8000 in the alternate area and from 0 otherwise.
        return Word(static_cast<uint16_t>(bank + 14));
    case XSPH:
        return Word(static_cast<uint16_t>(bank + 15));
    case BP:
        return Word(static_cast<uint16_t>(bank + 13));
    case IP:
        if (layout.bank)
            return {RegisterSource::SavedIp, MonitorFrame::BankIp, 0, false};
        // The return address is the frame's top word, just below the stack pointer: base 0x20
        // gives word 0x2C. Only this copy is marked for adjusting, not the one in the alternate
        // area.
        return {RegisterSource::SavedIp, static_cast<uint16_t>(StackPointerOf(layout) - 1), 0, true};
    case SP:
        return {RegisterSource::StackPointer, 0, 0, false};
    case Flags:
        return {RegisterSource::ContextFlags, 0, 0, false};
    default:
        return {};
    }
}

const char* CoreRegisterName(int index) {
    // Indexed by the CoreRegister constants, so the order here must follow theirs.
    static const char* const names[CoreRegister::Count] = {
        "R0",  "R1",   "R2",   "R3",   "R4",   "R5",   "R6",   "R7", "DR4", "DR5", "DR6",
        "DR7", "DP0L", "DP0H", "DP1L", "DP1H", "XSPL", "XSPH", "BP", "IP",  "SP",  "FLAGS",
    };
    return index >= 0 && index < CoreRegister::Count ? names[index] : "";
}

} // namespace qor

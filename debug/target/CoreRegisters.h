// The Kyv core's registers as the chip's monitor saves them when the core stops, and where each
// one lies in internal RAM. The monitor pushes a frame on the core's stack and leaves its context
// word (the frame base and the status flags) in internal RAM word 12; with the alternate save
// area in use the registers lie from word 0x8000 on instead.
#pragma once
#include <cstdint>

namespace qor {

namespace CoreRegister {
inline constexpr int R0 = 0;  // R0-R7: 0-7
inline constexpr int DR4 = 8; // DR4-DR7 (32 bits, QORCxxx only): 8-11
inline constexpr int DR7 = 11;
inline constexpr int DP0L = 12;
inline constexpr int DP0H = 13;
inline constexpr int DP1L = 14;
inline constexpr int DP1H = 15;
inline constexpr int XSPL = 16;
inline constexpr int XSPH = 17;
inline constexpr int BP = 18;
inline constexpr int IP = 19;
inline constexpr int SP = 20;
inline constexpr int Flags = 21;
inline constexpr int Count = 22;
} // namespace CoreRegister

// The status flag bits as the register cache holds them.
namespace CoreFlag {
inline constexpr uint32_t Zero = 1u << 1;
inline constexpr uint32_t Sign = 1u << 2;
inline constexpr uint32_t Carry = 1u << 4;
} // namespace CoreFlag

namespace MonitorFrame {
inline constexpr uint16_t ContextWord = 12;
inline constexpr uint16_t BankBase = 0x8000;
inline constexpr uint16_t BankContextWord = 0x800C;
// The alternate save area keeps the upper context bits and the instruction pointer here.
inline constexpr uint16_t BankContextHigh = 0x83FF;
inline constexpr uint16_t BankIp = 0x83FE;
} // namespace MonitorFrame

// Where a register's value comes from.
enum class RegisterSource {
    Word,         // one internal RAM word
    WordPair,     // two internal RAM words, low half first
    SavedIp,      // the return address the monitor saved; see RegisterLocation::adjustIp
    StackPointer, // computed from the context word
    ContextFlags, // the status flags inside the context word
    NotOnChip,    // a register this family does not have
};

struct RegisterLocation {
    RegisterSource source = RegisterSource::NotOnChip;
    uint16_t address = 0;
    uint16_t highAddress = 0;
    // The saved return address points past the stopping instruction: reading takes one off.
    bool adjustIp = false;
};

struct CoreFrameLayout {
    uint16_t familyId = 0;
    bool bank = false;
    uint16_t frameBase = 0;
};

// The frame base and flags of a context word.
uint16_t FrameBaseOf(uint16_t familyId, uint32_t context);
uint32_t FlagsOfContext(uint16_t familyId, uint32_t context);
// The context word holding `flags` over `frameBase`.
uint32_t ContextOf(uint16_t familyId, uint32_t flags, uint16_t frameBase);
// The stack pointer the monitor leaves above its frame.
uint16_t StackPointerOf(const CoreFrameLayout& layout);
// Where register `index` lies.
RegisterLocation LocateCoreRegister(const CoreFrameLayout& layout, int index);
// "R0".."R7", "DR4".., "DP0L", ..., "IP", "SP", "FLAGS".
const char* CoreRegisterName(int index);

} // namespace qor

// The Kyv core's machine state and the execution of one decoded instruction.
//
// State: internal RAM (IRAM), whose words 0-7 are the registers R0-R7 and words 8-15 the core
// registers DP0L, DP0H, DP1L, DP1H, SP, BP, XSPL and XSPH; the external memory (XDATA), addressed
// by page and offset (page << 16 | offset), whose unwritten words the owner supplies; the I/O
// ports, which the owner answers; the flags; and the program counter (a word address of code).
//
// Two stacks grow downwards and their pointers address the last word pushed: the IRAM stack
// through SP (PUSH, POP, LCALL, RET) and the X stack of C code through XSPL in the page XSPH
// (XPUSH, XPOP, XCALL, XRET). A stack call leaves the frame the debugger's unwinder reads: the
// return address at BP+1 and, at BP, the caller's BP (on Cxxx chips bits 13-15 of the return
// address and the frame's size); the arguments start at BP+2, the one pushed last first.
//
// Where no description of the chip gives an instruction's effect, the machine refuses to run it
// and says so (Execute returns the reason). The same holds for a flag: an instruction whose effect
// on a flag is not given leaves that flag open, and a conditional jump that reads an open flag is
// refused. See KyvMachine.cpp for each instruction's effect and for the list of refused ones.
//
// That strict model judges compiled and optimised code, which must not lean on a flag no
// description gives. A simulated target must instead run whatever a user's program does: it
// takes the complete model (KyvMachineFlags.cpp), where every arithmetic, logic and shift
// instruction sets the flags as a common 16-bit core does, and moves, calls and returns leave
// them alone.
#pragma once
#include "tests/support/kyvcore/KyvInstruction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor::kyv {

// Internal-RAM addresses of the core registers.
enum CoreRegister : uint16_t {
    DP0L = 8,
    DP0H = 9,
    DP1L = 10,
    DP1H = 11,
    SP = 12,
    BP = 13,
    XSPL = 14,
    XSPH = 15,
};

enum class FlagState : uint8_t {
    Clear,
    Set,
    // The last instruction that changed the flag has no given effect on it.
    Open,
};

struct Flags {
    FlagState carry = FlagState::Open;
    FlagState zero = FlagState::Open;
    FlagState sign = FlagState::Open;
    FlagState overflow = FlagState::Open;
};

// How the last call entered its callee: the return goes back the same way.
enum class CallKind : uint8_t {
    None,
    // XCALL, XRCALL: return address and frame on the X stack, left by XRET.
    XStack,
    // LCALL, SCALL, RCALL: return address on the IRAM stack, left by RET.
    IramStack,
};

// What the machine's owner supplies: the words of external memory nothing has written yet (every
// word, for an owner that reads through), and the I/O ports. It also hears every write to external memory and internal
// RAM.
class MachineWorldIf {
public:
    virtual ~MachineWorldIf() = default;
    virtual uint16_t UnwrittenXdata(uint32_t address) = 0;
    // True when every read of external memory goes to the owner (a memory with devices on it,
    // whose words change without a write of the program: a flash's status, a controller's
    // registers); the machine then keeps no copy of what was read or written.
    virtual bool ReadsThrough() const { return false; }
    virtual uint16_t ReadPort(uint16_t port) = 0;
    virtual void WritePort(uint16_t port, uint16_t value) = 0;
    // Timer 0 or 1 as RDTR0/RDTR1 and RDT0/RDT1 read it: its count, and whether it has run out.
    // False for a world without timers (their instructions are then refused).
    virtual bool ReadTimer(int /*timer*/, uint16_t& /*count*/, bool& /*runOut*/) { return false; }
    virtual void XdataWritten(uint32_t /*address*/, uint16_t /*value*/) {}
    virtual void IramWritten(uint32_t /*address*/, uint16_t /*value*/) {}
};

enum class FlagModel : uint8_t { Described, Complete };

class Machine {
public:
    Machine(bool cxxx, MachineWorldIf& world, FlagModel model = FlagModel::Described);

    bool Cxxx() const { return cxxx_; }
    uint32_t IramSize() const { return static_cast<uint32_t>(iram_.size()); }

    uint16_t Iram(uint32_t address) const { return address < iram_.size() ? iram_[address] : 0; }
    void SetIram(uint32_t address, uint16_t value);
    uint16_t Reg(int reg) const { return iram_[static_cast<size_t>(reg & 7)]; }
    void SetReg(int reg, uint16_t value) { SetIram(static_cast<uint32_t>(reg & 7), value); }

    // A word of external memory (page << 16 | offset).
    uint16_t Xdata(uint32_t address);
    void SetXdata(uint32_t address, uint16_t value);
    // Forgets the words of external memory the predicate selects: they read as unwritten again
    // (code outside the program changed them).
    void ForgetXdata(const std::function<bool(uint32_t address)>& changed);
    // The X stack's words are in the page XSPH.
    uint32_t StackAddress(uint16_t offset) const { return static_cast<uint32_t>(Iram(XSPH)) << 16 | offset; }

    void XPush(uint16_t value);
    uint16_t XPop();
    // False when the IRAM stack would leave internal RAM.
    bool Push(uint16_t value);
    bool Pop(uint16_t& value);

    // Executes the instruction, whose address is the program counter; the program counter then
    // holds the address of the next instruction to run. Empty when it ran; otherwise why it
    // cannot run (nothing has changed then).
    std::string Execute(const Instruction& instruction);

    // A stack call of the code at target (as XCALL does it), returning to returnAddress.
    std::string CallThroughXStack(uint32_t target, uint32_t returnAddress);
    // The return of a stack-called function that drops `words` argument words (as XRET does).
    std::string ReturnThroughXStack(uint16_t words);
    // An IRAM-stack call and its return (as LCALL and RET do them).
    std::string CallThroughIramStack(uint32_t target, uint32_t returnAddress);
    std::string ReturnThroughIramStack();

    uint32_t pc = 0;
    Flags flags;
    CallKind lastCall = CallKind::None;
    // Words pushed on the X stack by the push instructions so far.
    uint64_t xPushes = 0;

private:
    std::string Run(const Instruction& instruction);
    bool ReadWord(const Operand& operand, uint16_t& value, std::string& why);
    bool WriteWord(const Operand& operand, uint16_t value, std::string& why);
    uint32_t PairValue(uint8_t pair) const;
    void SetPair(uint8_t pair, uint32_t value);
    uint32_t DataAddress(const Operand& pointer, int32_t extra);
    std::string Jump(const Operand& target);
    std::string Conditional(FlagState flag, bool whenSet, const Operand& target, const char* name);
    std::string Signed(const Operand& target, Op op);
    void SetResultFlags(uint32_t result, uint32_t signBit);
    void SetAddFlags(uint32_t first, uint32_t second, uint32_t bits);
    void SetSubtractFlags(uint32_t first, uint32_t second, uint32_t bits);
    void OpenFlags();
    // The effects the descriptions leave open (KyvMachineFlags.cpp): open in the described model.
    bool CompleteFlags() const { return model_ == FlagModel::Complete; }
    // `x` plus or minus `y` in `bits`, as the additions and subtractions set them.
    void ArithmeticFlags(bool subtract, uint32_t x, uint32_t y, uint32_t bits);
    // Zero and sign from `result`, the carry kept.
    void LogicFlags(uint32_t result, uint32_t bits);
    // The overflow of a logic instruction, which set the zero and sign flags.
    void LogicOverflow();
    // Zero and sign from `result`; the carry from `carryOut` (the last bit shifted out, kept when
    // -1).
    void ShiftFlags(uint32_t result, uint32_t bits, int carryOut);
    // R7 times `operand`: carry and overflow when the product does not fit a word.
    void MultiplyFlags(bool isSigned, uint16_t r7, uint16_t operand);
    // Moves, calls and returns.
    void FlagsUntouched();

    bool cxxx_;
    FlagModel model_;
    MachineWorldIf& world_;
    std::vector<uint16_t> iram_;
    std::unordered_map<uint32_t, uint16_t> xdata_;
};

} // namespace qor::kyv

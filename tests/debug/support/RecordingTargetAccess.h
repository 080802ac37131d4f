// A target for view, run-control and value tests: registers and memories a test sets, a real
// breakpoint list, and every call that would reach the target recorded as one line
// ("GoUntil 0100 0120"). Memory, I/O and internal-RAM words never set read as 0; a word named
// by FailMemoryAt fails to read and to write, as over a link that died.
#pragma once
#include "common/UnknownValue.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/ITargetAccess.h"

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qor::test {

// Simulates a target in memory: a test plants registers, words and failures through the setters,
// hands the object to the code under test as its target access, then compares the recorded lines
// or reads the state back. Setters, memory, I/O and internal-RAM reads leave no line, while
// writes, runs, breakpoint arming and removal, and Wyx traffic do. A line is recorded before the
// outcome is decided, so refused operations appear too. Register reads depend on the run state,
// which must be set to halted first; memory reads do not.
class RecordingTargetAccess : public ITargetAccess {
public:
    // Replaces the zeros of the member's initialiser, which would otherwise read as real register
    // contents.
    RecordingTargetAccess() { registers_.fill(UnknownValue); }

    // What the target holds; reads give it while the core is halted.
    void SetRegister(int index, uint32_t value) { registers_[static_cast<size_t>(index)] = value; }
    // The answer of the next runs.
    void SetGoUntilResult(bool result) { goUntilResult_ = result; }
    // The answer of every Wyx read at an address not written before.
    void SetWyxWord(uint32_t value) { wyxWord_ = value; }
    void SetMemory(uint32_t address, uint16_t value) { memory_[address] = value; }
    uint16_t Memory(uint32_t address) const { return Word(memory_, address); }
    void SetIo(uint8_t reg, uint16_t value) { io_[reg] = value; }
    uint16_t Io(uint8_t reg) const { return Word(io_, reg); }
    void SetIram(uint16_t address, uint16_t value) { iram_[address] = value; }
    uint16_t Iram(uint16_t address) const { return Word(iram_, address); }
    void FailMemoryAt(uint32_t address) { failing_.insert(address); }
    // The Wyx word at that address and word is refused (recorded all the same).
    void FailWyxWriteAt(uint16_t address, uint16_t word) { failingWyx_.insert(WyxKey(address, word)); }
    const std::vector<std::string>& Calls() const { return calls_; }
    // Gives the list itself, so a test can add or change entries without leaving a line in the
    // calls.
    TargetBreakpointList& Breakpoints() { return breakpoints_; }

    void SetRunState(int state) override { runState_ = state; }
    int RunState() const override { return runState_; }

    void ResetRegisterCache(bool bank) override { Record("ResetRegisterCache %d", bank); }
    bool ReadCoreRegister(int index) override {
        // The marker for an unset register is an ordinary value in the array, so a register set to
        // UnknownValue reads as unavailable even while halted.
        return runState_ >= RunStateHalted && Valid(index) && registers_[static_cast<size_t>(index)] != UnknownValue;
    }
    uint32_t GetCoreRegister(int index) override {
        return ReadCoreRegister(index) ? registers_[static_cast<size_t>(index)] : UnknownValue;
    }
    bool WriteCoreRegister(int index, uint32_t value) override {
        Record("WriteCoreRegister %d %X", index, value);
        // False also means that nothing changed: writing 7F00 to a register that already holds
        // 7F00 is recorded but returns false. The run state is not consulted, so a write succeeds
        // on a running core too.
        if (!Valid(index) || registers_[static_cast<size_t>(index)] == value)
            return false;
        registers_[static_cast<size_t>(index)] = value;
        return true;
    }
    bool SetFlagBit(int bit, bool on) override {
        Record("SetFlagBit %d %d", bit, on);
        uint32_t& flags = registers_[CoreRegister::Flags];
        // An unknown flags register counts as 0 and becomes known by this call: switching bit 3 on
        // stores 8 and returns true, switching it off stores 0 and returns false.
        const uint32_t old = flags == UnknownValue ? 0 : flags;
        flags = on ? old | (1u << bit) : old & ~(1u << bit);
        return flags != old;
    }

    TargetBreakpoint* FindBreakpoint(int32_t address) override { return breakpoints_.Find(address); }
    TargetBreakpoint* AddListingBreakpoint(int32_t address, int32_t listingLine) override {
        return breakpoints_.AddListing(address, listingLine);
    }
    TargetBreakpoint* AddSourceBreakpoint(int32_t address, std::string_view file, int32_t sourceLine) override {
        return breakpoints_.AddSource(address, file, sourceLine);
    }
    int CountBreakpoints(std::optional<std::string_view> file) const override { return breakpoints_.Count(file); }
    bool ArmBreakpoints(bool onlyPending) override {
        Record("ArmBreakpoints %d", onlyPending);
        bool visited = false;
        for (TargetBreakpoint& b : breakpoints_.Items()) {
            // Must look at the pending mark before the next line clears it. The result is true if
            // at least one entry qualified: with onlyPending, an entry still pending; without it,
            // any entry at all, so an empty list gives false.
            visited = visited || !onlyPending || b.pending;
            b.pending = false;
        }
        return visited;
    }
    bool RemoveBreakpoint(TargetBreakpoint* breakpoint, bool restore) override {
        // Formed before Erase, because it reads the address out of the entry about to be removed.
        // A null breakpoint is recorded as address 0.
        Record("RemoveBreakpoint %X %d", breakpoint ? static_cast<unsigned>(breakpoint->address) : 0u, restore);
        return breakpoints_.Erase(breakpoint);
    }
    void ClearBreakpoints(bool restore) override {
        Record("ClearBreakpoints %d", restore);
        breakpoints_.Clear();
    }
    bool GoUntil(uint32_t start, uint32_t stop) override {
        // The core does not move: registers and run state stay as they were, so a test sets the
        // state after the run itself.
        Record("GoUntil %04X %04X", start, stop);
        return goUntilResult_;
    }
    uint32_t ReadMemoryWord(uint32_t address) override {
        // The failing set is asked first, so a word planted at that address is hidden from this
        // read, while Memory() still returns it.
        return failing_.count(address) != 0 ? UnknownValue : Word(memory_, address);
    }
    bool WriteMemoryWord(uint32_t address, uint16_t value) override {
        Record("WriteMemoryWord %X %04X", address, value);
        // A refused write keeps the old word, and its line is already in the calls.
        if (failing_.count(address) != 0)
            return false;
        memory_[address] = value;
        return true;
    }
    uint32_t ReadIoRegister(uint8_t reg) override { return Word(io_, reg); }
    bool WriteIoRegister(uint8_t reg, uint16_t value) override {
        Record("WriteIoRegister %X %04X", reg, value);
        io_[reg] = value;
        return true;
    }
    uint32_t ReadIramWord(uint16_t address) override { return Word(iram_, address); }
    bool WriteIramWord(uint16_t address, uint16_t value) override {
        Record("WriteIramWord %X %04X", address, value);
        iram_[address] = value;
        return true;
    }
    uint32_t ReadWyx(uint16_t address, uint16_t word) override {
        Record("ReadWyx %04X %04X", address, word);
        // A word written earlier under the same address and word pair comes back; other pairs
        // share the one default answer.
        const auto found = wyx_.find(WyxKey(address, word));
        return found != wyx_.end() ? found->second : wyxWord_;
    }
    bool WriteWyx(uint16_t address, uint16_t word, uint32_t value) override {
        Record("WriteWyx %04X %04X %06X", address, word, value);
        // The stored value is left alone, so a later read gives the last accepted write or the
        // default.
        if (failingWyx_.count(WyxKey(address, word)) != 0)
            return false;
        wyx_[WyxKey(address, word)] = value;
        return true;
    }

private:
    // Both halves are 16 bits wide, so different pairs cannot collide: address 0100 with word 0002
    // gives 00020100.
    static uint32_t WyxKey(uint16_t address, uint16_t word) { return (static_cast<uint32_t>(word) << 16) | address; }
    static bool Valid(int index) { return index >= 0 && index < CoreRegister::Count; }
    static uint16_t Word(const std::map<uint32_t, uint16_t>& words, uint32_t address) {
        // Uses find because operator[] would insert an entry for each missing address and cannot
        // be called on a const map.
        const auto found = words.find(address);
        return found != words.end() ? found->second : 0;
    }
    template <typename... Args>
    void Record(const char* format, Args... args) {
        char line[96];
        // Arguments are all cast to unsigned so that bools and narrow integers suit the %d and %X
        // formats alike. A line longer than 95 characters is cut, not overrun.
        std::snprintf(line, sizeof line, format, static_cast<unsigned>(args)...);
        calls_.emplace_back(line);
    }

    std::array<uint32_t, CoreRegister::Count> registers_{};
    int runState_ = 0;
    bool goUntilResult_ = true;
    uint32_t wyxWord_ = UnknownValue;
    std::map<uint32_t, uint32_t> wyx_;
    std::map<uint32_t, uint16_t> memory_;
    std::map<uint32_t, uint16_t> io_;
    std::map<uint32_t, uint16_t> iram_;
    std::set<uint32_t> failing_;
    std::set<uint32_t> failingWyx_;
    TargetBreakpointList breakpoints_;
    std::vector<std::string> calls_;
};

} // namespace qor::test

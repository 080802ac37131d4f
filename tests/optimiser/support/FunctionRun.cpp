// Running one function of a text on the Kyv core, with its callees stood in for.
#include "tests/optimiser/support/FunctionRun.h"

#include "tests/support/kyvcore/KyvRuntimeRoutines.h"
#include "tests/support/kyvcore/KyvTextProgram.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace qor::test {

namespace {

using kyv::Machine;

// Code: the function from CodeOrigin, the callees and routines at their names' values below it;
// the caller's return address is ReturnAddress.
constexpr uint32_t CodeOrigin = 0x8000;
constexpr uint32_t ReturnAddress = 0xFFF0;
// Names take values from NameFirst on, NameSlot words apart (room for a static buffer each).
constexpr uint32_t NameFirst = 0x2000;
constexpr uint32_t NameSlot = 32;
constexpr uint32_t NameSlots = (0x8000 - NameFirst) / NameSlot;
// Statics and the stack share the data page (DP0H is XSPH, as compiled C code expects); the
// stack lies above StackLow. Constants (the jump tables) lie in page 0, which DP1 addresses.
constexpr uint16_t DataPage = 2;
constexpr uint16_t ConstPage = 0;
constexpr uint16_t StackLow = 0x9000;
// The caller's frame lies this far above the function's.
constexpr uint16_t CallerFrameSize = 0x40;
// Internal RAM above the core registers and below the IRAM stack's reach holds statics.
constexpr uint32_t IramStatics = 16;
constexpr uint32_t IramStackWords = 64;
// The words a stack-called stand-in leaves below the stack pointer as its own frame.
constexpr uint16_t CalleeFrameWords = 4;

uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

uint16_t Seeded(uint64_t seed, uint64_t kind, uint64_t key) {
    return static_cast<uint16_t>(Mix(Mix(seed * 1000003 + kind) + key));
}

// A data word: one in four is small (0 to 15), so that zero tests, shift counts and internal-RAM
// addresses come up as often as wide values.
uint16_t DataWord(uint64_t seed, uint64_t kind, uint64_t key) {
    const uint64_t value = Mix(Mix(seed * 1000003 + kind) + key);
    return static_cast<uint16_t>((value >> 32) % 4 == 0 ? value & 15 : value);
}

uint64_t HashOf(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

std::string Hex(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return text;
}

std::string Words(const std::vector<uint16_t>& words) {
    std::string text;
    for (uint16_t word : words)
        text += (text.empty() ? "" : ",") + std::to_string(word);
    return text;
}

std::string Cells(const std::map<uint32_t, uint16_t>& cells) {
    std::string text;
    for (const auto& [address, value] : cells)
        text += (text.empty() ? "" : " ") + Hex(address) + "=" + std::to_string(value);
    return text;
}

bool IsStack(uint32_t address) {
    return (address >> 16) == DataPage && (address & 0xFFFF) >= StackLow;
}

// The register list of a callee name "name$params$preserved": the registers of one part.
std::vector<int> RegistersOf(const std::string& part) {
    std::vector<int> registers;
    for (size_t k = 0; k + 1 < part.size(); k += 2)
        if (part[k] == 'R' && part[k + 1] >= '0' && part[k + 1] <= '7')
            registers.push_back(part[k + 1] - '0');
    return registers;
}

// The C library's compare routines, called by LCALL: each compares R4 with R5 as signed ints.
struct SignedCompareRoutine {
    std::string_view name;
    bool (*holds)(int16_t left, int16_t right);
};

constexpr SignedCompareRoutine SignedCompares[] = {
    {"__SCMPLT", [](int16_t left, int16_t right) { return left < right; }},
    {"__SCMPLE", [](int16_t left, int16_t right) { return left <= right; }},
    {"__SCMPGT", [](int16_t left, int16_t right) { return left > right; }},
    {"__SCMPGE", [](int16_t left, int16_t right) { return left >= right; }},
};

const SignedCompareRoutine* SignedCompareOf(const std::string& name) {
    for (const SignedCompareRoutine& routine : SignedCompares)
        if (routine.name == name)
            return &routine;
    return nullptr;
}

// The program as the run loop sees it, noting the text of every statement it is asked for: the
// loop asks once for each statement it runs, just before running it.
class TracedProgram final : public kyv::ProgramIf {
public:
    TracedProgram(const kyv::TextProgram& program, std::vector<std::string>* trace)
        : program_(program), trace_(trace) {}

    const kyv::Instruction* At(uint32_t address) const override {
        const std::string text = program_.TextAt(address);
        trace_->push_back(text.empty() ? "(outside) " + Hex(address) + "H" : text);
        return program_.At(address);
    }
    bool Word(uint32_t address, uint16_t& value) const override { return program_.Word(address, value); }

private:
    const kyv::TextProgram& program_;
    std::vector<std::string>* trace_;
};

class FunctionRunner final : public kyv::MachineWorldIf, public kyv::ExternalCodeIf {
public:
    FunctionRunner(const RunSettings& settings, SymbolSpace& space, uint64_t seed)
        : settings_(settings), space_(space), seed_(seed), machine_(settings.cxxx, *this) {}

    RunRecord Go(const TextFunction& function, const TextUnit& unit) {
        const kyv::NameLookup names = [this](std::string_view name, int64_t& value, bool& relocatable) {
            relocatable = true;
            value = space_.ValueOf(std::string(name));
            return true;
        };
        std::string why;
        if (!program_.Build(function.lines, CodeOrigin, settings_.cxxx, names, why)) {
            record_.refused = why;
            return record_;
        }
        if (program_.End() >= ReturnAddress) {
            record_.refused = "a function too long for the code space";
            return record_;
        }
        SetUp(unit);
        const TracedProgram traced(program_, settings_.trace);
        const kyv::ProgramIf& code = settings_.trace ? static_cast<const kyv::ProgramIf&>(traced) : program_;
        const kyv::RunOutcome outcome = kyv::RunUntil(machine_, code, *this, ReturnAddress, settings_.stepLimit);
        if (!outcome.refused.empty()) {
            const std::string text = program_.TextAt(machine_.pc);
            record_.refused = outcome.refused + (text.empty() ? "" : " (at \"" + text + "\")");
            return record_;
        }
        record_.returned = outcome.stopped;
        if (record_.returned)
            for (int r = 0; r < function.returnKind && r < 2; ++r)
                record_.results.push_back(machine_.Reg(r));
        for (size_t k = 0; k < record_.coreRegisters.size(); ++k)
            record_.coreRegisters[k] = machine_.Iram(kyv::DP0L + static_cast<uint32_t>(k));
        return record_;
    }

    uint16_t UnwrittenXdata(uint32_t address) override {
        const bool data = (address >> 16) == DataPage;
        return DataWord(seed_, IsStack(address) ? 1 : data ? 2 + generation_ : 0, address);
    }

    uint16_t ReadPort(uint16_t port) override {
        const uint16_t value = DataWord(seed_, 3, ++portReads_);
        record_.events.push_back("in " + Hex(port) + "=" + std::to_string(value));
        return value;
    }

    // The timers keep one state through a run: their counts and whether each has run out follow
    // from the seed.
    bool ReadTimer(int timer, uint16_t& count, bool& runOut) override {
        count = DataWord(seed_, 12 + static_cast<uint64_t>(timer), 0);
        runOut = (DataWord(seed_, 14 + static_cast<uint64_t>(timer), 0) & 1) != 0;
        return true;
    }

    void WritePort(uint16_t port, uint16_t value) override {
        record_.events.push_back("out " + Hex(port) + "=" + std::to_string(value));
    }

    // Only words that differ from what they held count: a store of the value a word holds has no
    // effect anyone can see.
    void XdataWritten(uint32_t address, uint16_t value) override {
        if (loading_ || IsStack(address))
            return;
        if (value == UnwrittenXdata(address))
            record_.statics.erase(address);
        else
            record_.statics[address] = value;
    }

    void IramWritten(uint32_t address, uint16_t value) override {
        if (loading_ || address < IramStatics || address >= machine_.IramSize() - IramStackWords)
            return;
        if (value == DataWord(seed_, 4, address))
            record_.iram.erase(address);
        else
            record_.iram[address] = value;
    }

    bool Run(Machine& machine, uint32_t address, std::string& why) override {
        std::string name;
        if (!space_.NameAt(address, name))
            return false;
        const kyv::CallKind entry = machine.lastCall;
        machine.lastCall = kyv::CallKind::None;
        if (kyv::IsRuntimeRoutine(name)) {
            why = kyv::RunRuntimeRoutine(name, machine, program_);
            return true;
        }
        const size_t dollar = name.find('$');
        const std::string base = name.substr(0, dollar);
        if (entry == kyv::CallKind::IramStack && SignedCompareOf(name) != nullptr) {
            why = SignedCompare(*SignedCompareOf(name));
            return true;
        }
        if (base == "__swap" && entry == kyv::CallKind::IramStack && dollar != std::string::npos) {
            why = RegisterSwap(name);
            return true;
        }
        const auto registered = settings_.registerCallees.find(base);
        if (entry == kyv::CallKind::IramStack && dollar != std::string::npos) {
            why = RegisterCall(name);
            return true;
        }
        if (entry == kyv::CallKind::XStack && IsTimerIntrinsic(base)) {
            why = TimerIntrinsic(base);
            return true;
        }
        if (entry == kyv::CallKind::XStack && base == "__DIV16") {
            why = StackDivision();
            return true;
        }
        if (entry == kyv::CallKind::XStack) {
            why = StackCall(base, registered != settings_.registerCallees.end() ? registered->second : std::string());
            return true;
        }
        why = "code whose effect is not given: " + name;
        return true;
    }

private:
    void SetUp(const TextUnit& unit) {
        loading_ = true;
        for (uint32_t r = 0; r < machine_.IramSize(); ++r)
            machine_.SetIram(r, DataWord(seed_, 4, r));
        const uint16_t frame = static_cast<uint16_t>(0xA000 + (Seeded(seed_, 5, 0) & 0x0FFF));
        machine_.SetIram(kyv::DP0L, 0);
        machine_.SetIram(kyv::DP0H, DataPage);
        machine_.SetIram(kyv::DP1L, 0);
        machine_.SetIram(kyv::DP1H, ConstPage);
        machine_.SetIram(kyv::SP, static_cast<uint16_t>(machine_.IramSize()));
        machine_.SetIram(kyv::XSPH, DataPage);
        machine_.SetIram(kyv::BP, frame);
        machine_.SetIram(kyv::XSPL, frame);
        machine_.SetXdata(machine_.StackAddress(frame),
                          settings_.cxxx ? static_cast<uint16_t>((ReturnAddress >> 16) << 13 | CallerFrameSize)
                                         : static_cast<uint16_t>(frame + CallerFrameSize));
        machine_.SetXdata(machine_.StackAddress(static_cast<uint16_t>(frame + 1)),
                          static_cast<uint16_t>(ReturnAddress));
        for (const auto& [offset, buffer] : settings_.pointerParameters)
            machine_.SetXdata(machine_.StackAddress(static_cast<uint16_t>(frame + offset)),
                              static_cast<uint16_t>(space_.ValueOf(buffer) + (Seeded(seed_, 6, offset) & 7)));
        for (const auto& [label, words] : unit.tables) {
            const uint16_t base = space_.ValueOf(label);
            for (size_t k = 0; k < words.size(); ++k)
                machine_.SetXdata(static_cast<uint32_t>(ConstPage) << 16 | static_cast<uint16_t>(base + k),
                                  TableWord(words[k]));
        }
        machine_.pc = CodeOrigin;
        machine_.flags = {};
        loading_ = false;
    }

    uint16_t TableWord(const std::string& text) {
        uint32_t address = 0;
        if (program_.LabelAddress(text, address))
            return static_cast<uint16_t>(address);
        int64_t number = 0;
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
            return static_cast<uint16_t>(std::stoll(text));
        if (kyv::PredefinedName(text, number))
            return static_cast<uint16_t>(number);
        return space_.ValueOf(text);
    }

    // The result words a callee returns: they follow from what it was given.
    uint16_t Result(const std::string& call, int r) const {
        return DataWord(seed_, 7 + static_cast<uint64_t>(r), HashOf(call) + calls_);
    }

    // Every callee may read and change any static: what was stored before the call must be there
    // when it is called, and nothing read afterwards may come from before it.
    void NoteCall(const std::string& call) {
        record_.events.push_back(call + " statics{" + Cells(record_.statics) + "}");
        ++calls_;
        pushesAtCall_ = machine_.xPushes;
        record_.statics.clear();
        ++generation_;
        // The constants' page is read-only memory: it keeps its words.
        machine_.ForgetXdata([](uint32_t address) { return (address >> 16) == DataPage && !IsStack(address); });
    }

    // fullName: the callee's name with its register sets when it has a register interface.
    std::string StackCall(const std::string& name, const std::string& fullName) {
        int words = static_cast<int>(machine_.xPushes - pushesAtCall_);
        std::vector<int> parameters;
        std::vector<int> preserved;
        if (!fullName.empty()) {
            const size_t first = fullName.find('$');
            const size_t second = fullName.find('$', first + 1);
            parameters = RegistersOf(fullName.substr(first + 1, second - first - 1));
            words = static_cast<int>(parameters.size());
        } else if (const auto known = settings_.calleeWords.find(name); known != settings_.calleeWords.end()) {
            words = known->second;
        }
        const uint16_t frame = machine_.Iram(kyv::BP);
        std::vector<uint16_t> arguments;
        for (int k = 0; k < words; ++k)
            arguments.push_back(machine_.Xdata(machine_.StackAddress(static_cast<uint16_t>(frame + 2 + k))));
        const std::string call = "call " + name + "(" + Words(arguments) + ")";
        NoteCall(call);
        for (int r = 0; r < 8; ++r)
            machine_.SetReg(r, r < 2 ? Result(call, r) : DataWord(seed_, 8 + static_cast<uint64_t>(r), calls_));
        for (uint16_t k = 1; k <= CalleeFrameWords; ++k)
            machine_.SetXdata(machine_.StackAddress(static_cast<uint16_t>(machine_.Iram(kyv::XSPL) - k)),
                              Seeded(seed_, 16, calls_ * 8 + k));
        machine_.flags = {};
        return machine_.ReturnThroughXStack(static_cast<uint16_t>(words));
    }

    // The library routines that stand for one operation (a division, a swap of a pair's words) do
    // it as an instruction would: no call anyone sees, and the registers they do not keep hold
    // values of no meaning afterwards.
    // Every register but R0 after a routine of one operation: values of no meaning.
    void ForgetUnkeptRegisters(const std::vector<int>& kept) {
        ++routineRuns_;
        for (int r = 1; r < 8; ++r)
            if (std::find(kept.begin(), kept.end(), r) == kept.end())
                machine_.SetReg(r, DataWord(seed_, 24 + static_cast<uint64_t>(r), routineRuns_));
    }

    // C's division of ints: the quotient rounded toward zero (-32768 / -1 wraps).
    static uint16_t Quotient(uint16_t dividend, uint16_t divisor) {
        return static_cast<uint16_t>(static_cast<int32_t>(static_cast<int16_t>(dividend)) /
                                     static_cast<int16_t>(divisor));
    }

    // The division called through the X stack: the dividend pushed last, the divisor before it;
    // the words are the routine's to take off.
    std::string StackDivision() {
        const uint16_t frame = machine_.Iram(kyv::BP);
        const uint16_t dividend = machine_.Xdata(machine_.StackAddress(static_cast<uint16_t>(frame + 2)));
        const uint16_t divisor = machine_.Xdata(machine_.StackAddress(static_cast<uint16_t>(frame + 3)));
        if (divisor == 0)
            return "a division by zero";
        ForgetUnkeptRegisters({});
        machine_.SetReg(0, Quotient(dividend, divisor));
        machine_.flags = {};
        return machine_.ReturnThroughXStack(2);
    }

    static bool IsTimerIntrinsic(const std::string& name) {
        return name == "__rdt0" || name == "__rdt1" || name == "__rdtr0" || name == "__rdtr1";
    }

    // The timer intrinsics as the C text calls them: __rdtr0 and __rdtr1 answer the timer's count,
    // __rdt0 and __rdt1 1 when it has run out and 0 when not. They take no argument, touch no
    // static and, being one instruction each, keep every other register.
    std::string TimerIntrinsic(const std::string& name) {
        uint16_t count = 0;
        bool runOut = false;
        ReadTimer(name.back() == '0' ? 0 : 1, count, runOut);
        machine_.SetReg(0, name.starts_with("__rdtr") ? count : static_cast<uint16_t>(runOut ? 1 : 0));
        machine_.flags = {};
        return machine_.ReturnThroughXStack(0);
    }

    // A compare routine: R4 against R5 as signed ints. It keeps every register and answers in
    // the zero flag, clear when the comparison holds; the other flags it leaves have no meaning.
    std::string SignedCompare(const SignedCompareRoutine& routine) {
        const int16_t left = static_cast<int16_t>(machine_.Reg(4));
        const int16_t right = static_cast<int16_t>(machine_.Reg(5));
        machine_.flags = {};
        machine_.flags.zero = routine.holds(left, right) ? kyv::FlagState::Clear : kyv::FlagState::Set;
        return machine_.ReturnThroughIramStack();
    }

    // The swap of a pair's words with the pair in its two parameter registers.
    std::string RegisterSwap(const std::string& fullName) {
        const size_t first = fullName.find('$');
        const size_t second = fullName.find('$', first + 1);
        const std::vector<int> parameters = RegistersOf(fullName.substr(first + 1, second - first - 1));
        if (parameters.size() != 2)
            return "a swap named without its two parameter registers: " + fullName;
        const uint16_t a = machine_.Reg(parameters[0]);
        const uint16_t b = machine_.Reg(parameters[1]);
        ForgetUnkeptRegisters(second == std::string::npos ? std::vector<int>()
                                                          : RegistersOf(fullName.substr(second + 1)));
        machine_.SetReg(parameters[0], b);
        machine_.SetReg(parameters[1], a);
        machine_.flags = {};
        return machine_.ReturnThroughIramStack();
    }

    std::string RegisterCall(const std::string& fullName) {
        const size_t first = fullName.find('$');
        const size_t second = fullName.find('$', first + 1);
        const std::vector<int> parameters = RegistersOf(fullName.substr(first + 1, second - first - 1));
        const std::vector<int> kept =
            second == std::string::npos ? std::vector<int>() : RegistersOf(fullName.substr(second + 1));
        std::vector<uint16_t> arguments;
        for (int r : parameters)
            arguments.push_back(machine_.Reg(r));
        const std::string call = "call " + fullName.substr(0, first) + "(" + Words(arguments) + ")";
        NoteCall(call);
        for (int r = 0; r < 8; ++r) {
            bool preserved = false;
            for (int k : kept)
                preserved = preserved || k == r;
            if (!preserved)
                machine_.SetReg(r, r < 2 ? Result(call, r) : DataWord(seed_, 8 + static_cast<uint64_t>(r), calls_));
        }
        machine_.flags = {};
        return machine_.ReturnThroughIramStack();
    }

    const RunSettings& settings_;
    SymbolSpace& space_;
    uint64_t seed_;
    Machine machine_;
    kyv::TextProgram program_;
    RunRecord record_;
    bool loading_ = false;
    uint64_t generation_ = 0;
    uint64_t calls_ = 0;
    uint64_t portReads_ = 0;
    uint64_t pushesAtCall_ = 0;
    uint64_t routineRuns_ = 0;
};

} // namespace

uint16_t SymbolSpace::ValueOf(const std::string& name) {
    const auto known = values_.find(name);
    if (known != values_.end())
        return known->second;
    // A full space gives a name a value another name has; no text of a test comes near that.
    uint64_t slot = HashOf(name) % NameSlots;
    for (uint32_t tries = 0; tries < NameSlots && names_.contains(static_cast<uint16_t>(NameFirst + slot * NameSlot));
         ++tries)
        slot = (slot + 1) % NameSlots;
    const uint16_t value = static_cast<uint16_t>(NameFirst + slot * NameSlot);
    values_[name] = value;
    names_[value] = name;
    return value;
}

bool SymbolSpace::NameAt(uint32_t address, std::string& name) const {
    const auto at = names_.find(static_cast<uint16_t>(address));
    if (address > 0xFFFF || at == names_.end())
        return false;
    name = at->second;
    return true;
}

std::string RunRecord::Describe() const {
    if (!refused.empty())
        return "refused: " + refused;
    std::string text = returned ? "returned" : "did not return";
    text += " results(" + Words(results) + ")";
    text += " statics{" + Cells(statics) + "}";
    if (!iram.empty())
        text += " iram{" + Cells(iram) + "}";
    for (const std::string& event : events)
        text += " " + event;
    text += " core(" + Words(std::vector<uint16_t>(coreRegisters.begin(), coreRegisters.end())) + ")";
    return text;
}

RunRecord RunFunction(const TextFunction& function, const TextUnit& unit, SymbolSpace& space,
                      const RunSettings& settings, uint64_t seed) {
    FunctionRunner runner(settings, space, seed);
    return runner.Go(function, unit);
}

} // namespace qor::test

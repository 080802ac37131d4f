// The C run-time routines of the emulated extended instructions.
#include "tests/support/kyvcore/KyvRuntimeRoutines.h"

namespace qor::kyv {

namespace {

// The register of "__XPUSHRn" or "__XPOPRn" after the prefix; -1 for any other name.
int RegisterAfter(std::string_view name, std::string_view prefix) {
    // The exact length keeps out a bare prefix and longer numbers such as "__XPUSHR10".
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 1)
        return -1;
    const char digit = name.back();
    return digit >= '0' && digit <= '7' ? digit - '0' : -1;
}

} // namespace

bool IsRuntimeRoutine(std::string_view name) {
    // Keep this list in step with the branches of RunRuntimeRoutine, which reports a name it has
    // no branch for.
    return name == "__XPUSHBP" || name == "__XPUSHI0" || name == "__XPOPBP" || name == "__UMUL" || name == "__XCALL" ||
           name == "__XRET" || RegisterAfter(name, "__XPUSHR") >= 0 || RegisterAfter(name, "__XPOPR") >= 0;
}

std::string RunRuntimeRoutine(std::string_view name, Machine& machine, const ProgramIf& program) {
    // Handled before the Pop below, because this routine is entered by a jump and has no return
    // address of its own. R7 = 3 means 2 words.
    if (name == "__XRET") {
        machine.flags = Flags{};
        return machine.ReturnThroughXStack(static_cast<uint16_t>(machine.Reg(7) - 1));
    }
    uint16_t returnAddress = 0;
    // Taken off first because "__XCALL" also needs it to find its program word.
    if (!machine.Pop(returnAddress))
        return std::string(name) + ": the IRAM stack leaves internal RAM";
    machine.flags = Flags{};
    if (name == "__XCALL") {
        uint16_t target = 0;
        if (!program.Word(returnAddress, target))
            return "__XCALL: no program word behind the call";
        // With a return address of 200H the target is read at 200H and the callee comes back to
        // 201H.
        return machine.CallThroughXStack(target, returnAddress + 1u);
    }
    if (name == "__UMUL") {
        // Only the low 16 bits are kept: 300 * 300 = 90000 leaves 24464.
        machine.SetReg(7, static_cast<uint16_t>(static_cast<uint32_t>(machine.Reg(7)) * machine.Reg(0)));
    } else if (name == "__XPUSHBP" || name == "__XPUSHI0") {
        machine.XPush(name == "__XPUSHBP" ? machine.Iram(BP) : 0);
        ++machine.xPushes;
    } else if (name == "__XPOPBP") {
        machine.SetIram(BP, machine.XPop());
    } else if (const int pushed = RegisterAfter(name, "__XPUSHR"); pushed >= 0) {
        machine.XPush(machine.Reg(pushed));
        ++machine.xPushes;
    } else if (const int popped = RegisterAfter(name, "__XPOPR"); popped >= 0) {
        machine.SetReg(popped, machine.XPop());
    } else {
        return std::string(name) + ": no given effect";
    }
    // Reached only by the routines that ran and return plainly.
    machine.pc = returnAddress;
    return {};
}

} // namespace qor::kyv

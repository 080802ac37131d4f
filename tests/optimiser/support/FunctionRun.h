// One C function of a text run on the Kyv core from a state a seed gives, the way a caller would
// run it: entered by a stack call with its parameters at BP+2 on, run until it returns to the
// caller, with every callee stood in for. What the caller and the world can see of the run is
// recorded, so that the function can be run before and after optimising and the two compared.
//
// The stand-ins: a callee called through the X stack (XCALL, or the runtime's __XCALL) takes its
// argument words off the stack, may change every register and every static (memory outside the
// stack), and returns results that follow from its arguments. A callee with a register interface
// (its name followed by "$" parameter registers "$" preserved registers, called by LCALL) takes its
// parameters from the registers, changes the registers it does not preserve and, being code of
// its own, may change every static too, whichever way it is called: its stack-called wrapper
// behaves the same. The C run-time routines of the emulated instructions do what their
// instructions do, and so do the library's routines of one operation (__DIV16: R0 = the first
// argument divided by the second as C divides ints, called through the X stack; __swap: its two
// parameter registers exchange their words), leaving the registers they do not keep with values of
// no meaning. The timer intrinsics __rdt0, __rdt1, __rdtr0 and __rdtr1 (called through the X stack
// before the optimiser expands them) read the timers the seed gives, as the instructions do. The compare routines
// __SCMPLT, __SCMPLE, __SCMPGT and __SCMPGE (called by LCALL) compare R4 with R5 as signed ints (<, <=, >, >=), keep
// every register and answer in the zero flag: clear when the comparison holds, set when it fails. Any other code
// outside the function cannot run.
#pragma once
#include "tests/optimiser/support/TextUnit.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor::test {

// The addresses of the names a function takes from outside (statics, tables, callees): distinct,
// fixed by the order in which a space first meets them, so that runs sharing a space agree.
class SymbolSpace {
public:
    uint16_t ValueOf(const std::string& name);
    // The name whose value is the address; false when none is.
    bool NameAt(uint32_t address, std::string& name) const;

private:
    std::map<std::string, uint16_t> values_;
    std::map<uint16_t, std::string> names_;
};

struct RunSettings {
    bool cxxx = false;
    // Argument words of stack-called callees; a callee not listed takes the words pushed since
    // the previous call.
    std::map<std::string, int> calleeWords;
    // Callees with a register interface: the name and the full name with its register sets
    // ("_f" -> "_f$R0R1$R4R5").
    std::map<std::string, std::string> registerCallees;
    // Parameters that point into a static buffer: frame offset (2 on) and the buffer's name.
    std::map<int, std::string> pointerParameters;
    uint64_t stepLimit = 200000;
    // When not null, receives the text of every statement run, in order (for finding out why a
    // run went where it went).
    std::vector<std::string>* trace = nullptr;
};

struct RunRecord {
    // Why the function could not be run to its end; empty when it returned or ran out of steps.
    std::string refused;
    bool returned = false;
    std::vector<uint16_t> results;
    // Words written to memory outside the stack since the last call that may change them, and to
    // internal RAM outside the registers and the IRAM stack.
    std::map<uint32_t, uint16_t> statics;
    std::map<uint32_t, uint16_t> iram;
    // Calls and port accesses in order.
    std::vector<std::string> events;
    // DP0L, DP0H, DP1L, DP1H, SP, BP, XSPL, XSPH after the return.
    std::array<uint16_t, 8> coreRegisters{};

    bool operator==(const RunRecord&) const = default;
    std::string Describe() const;
};

RunRecord RunFunction(const TextFunction& function, const TextUnit& unit, SymbolSpace& space,
                      const RunSettings& settings, uint64_t seed);

} // namespace qor::test

// Running a program on the Kyv core: the instructions come from a program (decoded by a front
// end), and code outside it (the callees a test stands in for, the C run-time routines) is run
// by its owner when the program counter reaches it.
#pragma once
#include "tests/support/kyvcore/KyvMachine.h"

#include <cstdint>
#include <string>

namespace qor::kyv {

class ProgramIf {
public:
    virtual ~ProgramIf() = default;
    // The instruction at the code address; null when the program has none there.
    virtual const Instruction* At(uint32_t address) const = 0;
    // The program word at the address (a data word in code); false when there is none.
    virtual bool Word(uint32_t address, uint16_t& value) const = 0;
};

class ExternalCodeIf {
public:
    virtual ~ExternalCodeIf() = default;
    // Runs the code at the address, which the program does not hold, up to its return: the
    // machine's program counter is then where it returned to. False when nothing is known at the
    // address; why tells what went wrong when it is known but cannot run.
    virtual bool Run(Machine& machine, uint32_t address, std::string& why) = 0;
};

struct RunOutcome {
    // The program counter reached the stop address.
    bool stopped = false;
    // Why the run ended before, empty when it only hit the step limit.
    std::string refused;
    uint64_t steps = 0;
};

// Runs from the machine's program counter until it reaches stopAddress, an instruction cannot
// run, or stepLimit instructions (external code counting as one) have run.
RunOutcome RunUntil(Machine& machine, const ProgramIf& program, ExternalCodeIf& external, uint32_t stopAddress,
                    uint64_t stepLimit);

} // namespace qor::kyv

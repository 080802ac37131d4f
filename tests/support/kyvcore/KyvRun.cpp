// The run loop of the Kyv core.
#include "tests/support/kyvcore/KyvRun.h"

namespace qor::kyv {

namespace {

// Builds the digits from the lowest up, putting each in front: 1A3H gives "3", "A3", "1A3".
std::string Hex(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The body runs before the test, so 0 gives "0" and not an empty text.
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return text;
}

} // namespace

RunOutcome RunUntil(Machine& machine, const ProgramIf& program, ExternalCodeIf& external, uint32_t stopAddress,
                    uint64_t stepLimit) {
    RunOutcome outcome;
    while (outcome.steps < stepLimit) {
        // Tested before anything is fetched, so what lies at the stop address is not run.
        if (machine.pc == stopAddress) {
            outcome.stopped = true;
            return outcome;
        }
        // Counted before the run, so a refused step is included.
        ++outcome.steps;
        const uint32_t at = machine.pc;
        if (const Instruction* instruction = program.At(at)) {
            outcome.refused = machine.Execute(*instruction);
        } else {
            std::string why;
            // A false result replaces why; a true one with why filled in still ends the run.
            if (!external.Run(machine, at, why))
                why = "no code at " + Hex(at) + "H";
            outcome.refused = why;
        }
        if (!outcome.refused.empty())
            return outcome;
    }
    return outcome;
}

} // namespace qor::kyv

// A small interpreter of Kyv compiler output for the optimiser's tests: it runs one function's
// text from a given register, frame and stack state and records what the function leaves
// behind, so that a function can be run before and after optimising from the same random state
// and the two runs compared. It knows the instructions whose effect the optimiser reasons about
// (loads and moves, immediates, arithmetic and logic, shifts, compares with conditional jumps on
// carry, zero and sign and the signed jumps JAS, JAES, JBS and JBES of Cxxx chips, NEG and ADC,
// jumps also to "$"-relative targets and through a switch's word table, PUSH/POP, XPUSH/XPOP,
// frame, indexed and long-address memory access, the BP-relative address loads, XRET, SXSP, and
// the emulated forms of the extended call,
// return and stack adjustment through __XCALL, __XRET and the stack pointer cell XSPL, the
// runtime routines of XPUSH and XPOP, CLRW of a register, and the 32-bit pair moves DXOR, DLIS,
// DLI, DLR, DLX, DLXI, SWAP and CWD and the compare DCMP of Cxxx chips, the lower register holding
// the low word); calls are
// opaque: they see the X stack and clobber R0 to R2. Anything else makes a function "not runnable".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor::test {

struct TextFunction {
    std::string name;
    // Words returned in registers (the ".dbfunc" type): R0 for 1, R0 and R1 for 2.
    int returnKind = 1;
    // The normalised code lines from the function's first line to its XRET.
    std::vector<std::string> lines;
    // The word tables of the whole text (label: its DW words), for the switches' jump tables.
    std::map<std::string, std::vector<std::string>> tables;
};

// The functions of a compiler-output text, ".dbfunc" to XRET, in text order.
std::vector<TextFunction> FunctionsOfText(const std::vector<std::string>& text);

struct RunResult {
    // Reached its XRET within the step bound.
    bool finished = false;
    // The first line the interpreter cannot run; empty when every line it reached ran.
    std::string notRunnable;
    std::vector<uint16_t> results;
    std::map<int32_t, uint16_t> frameWritten;
    std::map<uint32_t, uint16_t> memoryWritten;
    std::vector<uint16_t> xStack;
    // The hardware stack PUSH and POP use, as the function leaves it.
    std::vector<uint16_t> stack;
    // Each call: callee and the X stack it saw.
    std::vector<std::string> calls;

    bool operator==(const RunResult&) const = default;
};

// The first line of the function the interpreter does not know; empty when it knows them all.
std::string FirstUnknownLine(const TextFunction& function);

// Runs the function from the state the seed gives: registers, BP, unwritten frame words and
// memory words and the words below the X stack all come from it.
RunResult RunFunction(const TextFunction& function, uint64_t seed);

// Empty when both texts behave alike over the seeds; else what differs.
std::string CompareRuns(const TextFunction& before, const TextFunction& after, int seeds);

} // namespace qor::test

// Every step the optimiser's three sequences can run (the load phase, the passes of each function
// and the write phase), by name. The sequences call steps only through this table, so a pass is
// plugged in by filling its row's function; a row without one is a step that is not built yet,
// which the sequences skip and a trace lists as such. qoroptim selects and traces steps by these
// names.
#pragma once
#include "optimiser/PassIds.h"

#include <span>
#include <string_view>

namespace qor {

class COptim;

// Runs the step on the optimiser's current function (or file); true when it changed something a
// repeat of the step must see. Only the jump-range fixing is repeated until it settles; a step
// whose function reports nothing returns false.
using PassFunction = bool (*)(COptim& optim, PassArguments& arguments);

struct PassEntry {
    PassId id;
    const char* name;
    PassScope scope;
    // Null while the step is not built.
    PassFunction run;
    // What the step's `value` means; null for a step that takes none.
    const char* argument;
    const char* summary;
};

const PassEntry& PassOf(PassId id);
// Null for a name no step has. Case and dashes do not count ("RegionCleanup" is "region-cleanup").
const PassEntry* FindPass(std::string_view name);
std::span<const PassEntry> AllPasses();
// The steps a developer's pick of single passes keeps running: the load phase's analysis, which
// gives the model the facts every pass reads (regions, used registers, call methods), the
// conversion that goes with the call methods (a call of a register-interface callee takes its
// arguments in registers, not from the pushes before it), and the bookkeeping the writer needs
// (emptied lines dropped, referenced names declared, pseudo and long-address instructions in the
// assembler's forms). A picked pass then runs on the model as the build loads it, and its output
// still assembles and means what the input meant.
bool IsModelStep(PassId id);

} // namespace qor

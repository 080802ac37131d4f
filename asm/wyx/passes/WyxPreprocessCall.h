// The state of one run of the Wyx preprocessor over a list of input lines (the main source, an
// include file, a taken conditional branch or a macro body): the scope it belongs to, its
// result and its $DO stack. A run that opens no scope of its own (include, conditional
// block) shares the return flag and the macro variables of the nearest run that does.
#pragma once
#include "asm/macro/PreprocessScope.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qor {

struct WyxPreprocessCall {
    static constexpr size_t MaxLoopNesting = 100;
    static constexpr int MaxLoopIterations = 1000;

    struct LoopEntry {
        size_t start = 0; // index of the $DO line in the run's input
        int count = 0;    // repetitions so far
    };

    // The run whose scope this run was given; null for the main source.
    WyxPreprocessCall* scopeParent = nullptr;
    // The run that owns the scope (this run when it opened one).
    WyxPreprocessCall* owner = this;
    bool returnFlag = false;
    std::string result = "%nil%";
    std::string passThrough;
    std::vector<LoopEntry> loops;
    // The macro variables the run sees: its own scope, or that of the run it shares one with.
    std::optional<PreprocessScope> scope;

    bool& ReturnFlag() { return owner->returnFlag; }
    // True while the run lays out a macro expansion (an ERROR statement may end it early).
    bool InMacroExpansion() const { return scope && scope->InsideMacroExpansion(); }
};

} // namespace qor

// The state the Wyx front end shares with the passes of a run: the problem the lexer, the
// literal parser or the evaluator found last (left for the caller to report or not), the
// relocation of the last value, the pass and the settings the statements are read under.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

struct WyxAssemblerState {
    // The last problem found by the lexer, the literal parser or the evaluator.
    std::string pendingMessage;
    // The relocatable Kyv reference the last evaluated value is relative to ("" and 1: none).
    std::string pendingRelocationName;
    int32_t pendingRelocationClass = 1;

    // -1 while the source is preprocessed, 0 in pass 1, 1 in pass 2.
    int passIndex = -1;
    // Copied from the including Kyv assembly's $OLDSYNTAX setting.
    bool oldSyntax = false;
    // Set when a lexed line used one of the operators "<<" ">>" "<=" ">=" "!=" "&&" "||" "%%" "==".
    bool newOperatorFlag = false;
    // Set when a lexed line contains '%'; macro %-substitution is skipped while it is clear.
    bool percentFlag = false;

    // The target's chip-class mask (0x1000 = every class; 0x10 = the extended Cxxx classes)
    // and its flag word (0x80: eight sync-bus registers instead of four).
    uint32_t chipClassMask = 0x1000;
    uint32_t chipFlags = 0;
    // The word address of the statement being encoded (PC of jump distances).
    int32_t locationCounter = 0;
    // Integer bits of the current fixed-point format (0, 2, 8 or 15; FIXFORMAT), used by SAT.
    int fixedFormatBits = 0;

    // Moves the location counter on; it wraps as a 32-bit word would, so that a runaway DS is
    // reported by the range checks rather than by undefined arithmetic.
    void AdvanceLocation(int32_t words) {
        locationCounter = static_cast<int32_t>(static_cast<uint32_t>(locationCounter) + static_cast<uint32_t>(words));
    }

    void ClearPendingRelocation() {
        pendingRelocationName.clear();
        pendingRelocationClass = 1;
    }
};

} // namespace qor
